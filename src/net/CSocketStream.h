// One connected, blocking TCP stream over IPv4. Streams come from
// CNetworkClient::CreateClientSocketStream or CNetworkServer::WaitClientConnection,
// and the caller owns (deletes) them; a default-constructed stream has no connection.
// No locks: one stream is used by one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Korvel {

struct sSocketStreamRecord;

/// One connected, blocking TCP stream (IPv4), owned by whoever received it
/// from CNetworkClient or CNetworkServer. One thread at a time; failures
/// raise std::runtime_error.
class CSocketStream {
public:
    CSocketStream();
    /// Prints "CSocketStream::~CSocketStream - Server delete" (accepted stream) or
    /// "... - Client delete" when there is a connection record, and closes the socket.
    virtual ~CSocketStream();
    CSocketStream(const CSocketStream&) = delete;
    CSocketStream& operator=(const CSocketStream&) = delete;

    /// Reads until size bytes arrived or the peer closed; returns the count, fewer than
    /// size only when the peer closed, -1 on failure, 0 for size 0 or no connection.
    /// A peer that sends nothing for longer than the read bound fails the read
    /// (-1, errno ETIMEDOUT).
    [[nodiscard]] ssize_t read(void* buffer, size_t size);
    /// Sends all size bytes; returns size, -1 on failure (a peer that has gone gives -1,
    /// never a broken-pipe signal), 0 for size 0 or no connection. A peer that takes
    /// nothing for longer than the write bound fails the write (-1, errno ETIMEDOUT).
    [[nodiscard]] ssize_t write(const void* buffer, size_t size);

    /// How long read and write wait without progress, in milliseconds; 0 or less
    /// waits for ever. New streams take the process-wide defaults (30 seconds
    /// each unless set), which may be changed from any thread.
    void SetTimeouts(int readMilliseconds, int writeMilliseconds);
    ///@{
    /// This stream's read and write timeouts, in milliseconds.
    [[nodiscard]] int GetReadTimeout() const { return mReadTimeoutMs; }
    [[nodiscard]] int GetWriteTimeout() const { return mWriteTimeoutMs; }
    ///@}
    /// Sets the timeouts new streams start with; any thread.
    static void SetDefaultTimeouts(int readMilliseconds, int writeMilliseconds);
    ///@{
    /// The timeouts new streams start with, in milliseconds.
    [[nodiscard]] static int GetDefaultReadTimeout();
    [[nodiscard]] static int GetDefaultWriteTimeout();
    ///@}
    /// Whether a read would not block (data waiting or the peer closed), without waiting.
    [[nodiscard]] bool HasData() const;
    /// Whether the stream has a connection.
    [[nodiscard]] bool IsConnected() const;
    /// Whether the peer is on this machine (its address is the stream's own).
    [[nodiscard]] bool IsLocalClient() const;
    /// The peer's address in dotted form; empty without a connection record.
    [[nodiscard]] std::string getClientIP() const;
    /// The port a client connected to; 0 for an accepted stream or without a record.
    [[nodiscard]] unsigned short getPort() const;
    /// Closes the socket; the connection record stays.
    void Close();

private:
    friend class CNetworkClient;
    friend class CNetworkServer;
    explicit CSocketStream(std::unique_ptr<sSocketStreamRecord> record);

    std::unique_ptr<sSocketStreamRecord> mRecord;
    int mReadTimeoutMs;
    int mWriteTimeoutMs;
};

}  // namespace Korvel
