// The workspace's shared situation flags: which view shows, which dialogs are
// open, what is loading or rendering, what is being moved, whether the
// application is active. A passive store: it decides nothing. Every property
// access is atomic by itself (none are grouped), and every setter notifies
// key-value observers of its property, on the setter's thread, also when the
// value does not change. The two lock flags live in the user defaults; the
// others in memory, NO at each launch. One instance, kept for the process.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/XCThread.h"
#include "platform/ui/Object.h"

/// User-defaults keys of the two persistent flags.
///@{
inline constexpr const char* kIsSideBarLocked = "kIsSideBarLocked";
inline constexpr const char* kIsBottomBarLocked = "kIsBottomBarLocked";
///@}

/// The in-memory boolean flags in declaration order: X(getter, setter).
#define MC_STATUS_FLAGS(X)                                                   \
    X(isWelcomeView, setIsWelcomeView)                                       \
    X(isDocumentView, setIsDocumentView)                                     \
    X(isDialogVisible, setIsDialogVisible)                                   \
    X(isInsertionDialogVisible, setIsInsertionDialogVisible)                 \
    X(isReaffectMaterialDialogVisible, setIsReaffectMaterialDialogVisible)   \
    X(isCreateShaderDialogVisible, setIsCreateShaderDialogVisible)           \
    X(isCreateObjectDialogVisible, setIsCreateObjectDialogVisible)           \
    X(isLoadingDocument, setIsLoadingDocument)                               \
    X(isLoadingDocumentFromRecent, setIsLoadingDocumentFromRecent)           \
    X(isRendering, setIsRendering)                                           \
    X(isReadyToContinueLoadingDocument, setIsReadyToContinueLoadingDocument) \
    X(didLoadDocumentSuccessfully, setDidLoadDocumentSuccessfully)           \
    X(isAnimatingViewComponents, setIsAnimatingViewComponents)               \
    X(isMovingSideBar, setIsMovingSideBar)                                   \
    X(isResizingSideBar, setIsResizingSideBar)                               \
    X(isMovingBottomBar, setIsMovingBottomBar)                               \
    X(isResizingBottomBar, setIsResizingBottomBar)                           \
    X(isSideBarThumbnailListView, setIsSideBarThumbnailListView)             \
    X(isTimelineViewVisible, setIsTimelineViewVisible)                       \
    X(isCatalogTimelineWindowVisible, setIsCatalogTimelineWindowVisible)     \
    X(wasPreviewShrinkedByBottomBar, setWasPreviewShrinkedByBottomBar)       \
    X(isAnimationViewInspector, setIsAnimationViewInspector)                 \
    X(isApplicationActive, setIsApplicationActive)                           \
    X(isLoadingCatalogImages, setIsLoadingCatalogImages)                     \
    X(isRunningAutoCloseWindow, setIsRunningAutoCloseWindow)                 \
    X(needsToConnectTo2DModel, setNeedsToConnectTo2DModel)                   \
    X(needsToConnectTo3DModel, setNeedsToConnectTo3DModel)

/// The workspace's shared situation flags: which view shows, which dialogs
/// are open, what is loading or rendering, what is being moved, whether the
/// application is active. A passive store: it decides nothing. Every property
/// access is atomic by itself (none are grouped), and every setter notifies
/// key-value observers of its property, on the setter's thread, also when
/// the value does not change. The in-memory flags (`MC_STATUS_FLAGS`, each
/// with a getter and a setter) are false at each launch; the two lock flags
/// live in the user defaults. One instance, kept for the process.
class MCStatusCenter : public platform::Object {
public:
    /// The one instance, made on the first call (exactly once, even when first
    /// called from several threads) as a T, and kept for the process. A later
    /// call with another T answers null when the instance is not a T.
    template <class T = MCStatusCenter>
    static T* shared() {
        return dynamic_cast<T*>(sharedInstance([]() -> MCStatusCenter* { return new T; }));
    }

/// A getter and a setter per flag; the setter notifies observers of the
/// getter's name.
#define MC_STATUS_FLAG_ACCESSORS(getter, setter) \
    bool getter() const {                        \
        return flag(Flag::getter);               \
    }                                            \
    void setter(bool value) {                    \
        setFlag(Flag::getter, value, #getter);   \
    }
    MC_STATUS_FLAGS(MC_STATUS_FLAG_ACCESSORS)
#undef MC_STATUS_FLAG_ACCESSORS

    /// A waiting thread published for other components; held until replaced
    /// or set to none.
    std::shared_ptr<Korvel::XCThread> waitingThread() const;
    /// Publishes `thread` (shared) in place of the previous one, which is
    /// released outside the lock; notifies observers of "waitingThread".
    void setWaitingThread(std::shared_ptr<Korvel::XCThread> thread);

    /// Read from and written to the application's user defaults at each access
    /// (false when absent). A write that cannot reach the store stays in this
    /// process's copy of it.
    ///@{
    bool isSideBarLocked() const;
    void setIsSideBarLocked(bool locked);
    bool isBottomBarLocked() const;
    void setIsBottomBarLocked(bool locked);
    ///@}

protected:
    MCStatusCenter() = default;

private:
    enum class Flag {
/// One enumerator per flag.
#define MC_STATUS_FLAG_ENUM(getter, setter) getter,
        MC_STATUS_FLAGS(MC_STATUS_FLAG_ENUM)
#undef MC_STATUS_FLAG_ENUM
            Count
    };
    static MCStatusCenter* sharedInstance(MCStatusCenter* (*make)());
    bool flag(Flag which) const {
        return mFlags[static_cast<int>(which)].load();
    }
    void setFlag(Flag which, bool value, const char* key);

    std::atomic<bool> mFlags[static_cast<int>(Flag::Count)] = {};
    mutable std::mutex mThreadMutex;
    std::shared_ptr<Korvel::XCThread> mWaitingThread;
};
