// The preference names shared by every component of the family, the renderer
// key groups and the enumerations stored as integers. The constant's name is
// not always the stored key: the text is what the store holds.
#pragma once

#include <string>

/// The preference keys, as XCBaseApplication4::SetPreferenceData() and
/// XCBaseApplication4::GetPreferenceData() take them. The constant's name is
/// not always the stored key: the text is what the store holds.
///@{
inline const std::string pref_DummyIntDataForTests = "dummyIntDataForTests";
inline const std::string pref_Vexlor6PrefsPresent = "Vexlor6PrefsPresent";
inline const std::string pref_PreviewZoom = "PreviewZoom";
inline const std::string pref_PreviewBestWidth = "PreviewBestWidth";
inline const std::string pref_PreviewBestHeight = "PreviewBestHeight";
inline const std::string pref_EditFieldUnits = "EditFieldUnits";
inline const std::string pref_LocationTown = "LocationTown";
inline const std::string pref_RenderDefaultPath = "RenderDefaultPath";
inline const std::string pref_LastFolderPath = "LastFolderPath";
inline const std::string pref_RenderToPath = "RenderToPath";
inline const std::string pref_RenderName = "RenderName";
inline const std::string pref_FileType = "FileType";
inline const std::string pref_MediaFolderPath = "MediaFolderPath";
inline const std::string pref_OpenGLFps = "OpenGLFps";
inline const std::string pref_UseOpenGLCameraLight = "UseOpenGLCameraLight";
inline const std::string pref_UseOpenGLAllModelLights = "UseOpenGLAllModelLights";
inline const std::string pref_UseOpenGLLastManipulatedLightShadow =
    "UseOpenGLLastManipulatedLightShadow";
inline const std::string pref_PreviewAntialiasing = "PreviewAntialiasing";
inline const std::string pref_PreviewMaxSize = "PreviewMaxSize";
inline const std::string pref_mInteractiveRadiosity = "InteractiveRadiosity";
inline const std::string pref_mPreviewDisplayMode = "PreviewDisplayMode";
inline const std::string pref_mOpenGLDisplayMode = "OpenGLDisplayMode";
inline const std::string pref_UseManualCamera = "UseManualCamera";
inline const std::string pref_FocalInDegrees = "FocalInDegrees";
inline const std::string pref_LightTonesValue = "LightTonesValue";
inline const std::string pref_DarkTonesValue = "DarkTonesValue";
inline const std::string pref_ExpertRenderingParameters = "ExpertRenderingParameters";
inline const std::string pref_AccuracyValue = "pref_AccuracyValue";
inline const std::string pref_UsePhysicalCamera = "pref_UsePhysicalCamera";
inline const std::string pref_RendererShadows = "RendererShadows";
inline const std::string pref_RendererTransparency = "RendererTransparency";
inline const std::string pref_RendererWidth = "RendererWidth";
inline const std::string pref_RendererHeight = "RendererHeight";
inline const std::string pref_RendererResolution = "RendererResolution";
inline const std::string pref_RendererAntialias = "RendererAntialias";
inline const std::string pref_RendererISO = "RendererISO";
inline const std::string pref_RendererShutterSpeed = "RendererShutterSpeed";
inline const std::string pref_ImageFlag = "ImageFlag";
inline const std::string pref_ContrastValue = "ContrastValue";
inline const std::string pref_BrightnessValue = "BrightnessValue";
inline const std::string pref_SaturationValue = "SaturationValue";
inline const std::string pref_MixColorFlag = "MixColorFlag";
inline const std::string pref_MixColorRed = "MixColorRed";
inline const std::string pref_MixColorGreen = "MixColorGreen";
inline const std::string pref_MixColorBlue = "MixColorBlue";
inline const std::string pref_ExposureFlag = "ExposureFlag";
inline const std::string pref_ExposureValue = "ExposureValue";
inline const std::string pref_ExposureSizeValue = "ExposureSizeValue";
inline const std::string pref_GrainFlag = "GrainFlag";
inline const std::string pref_GrainBrightnessValue = "GrainBrightnessValue";
inline const std::string pref_GrainSizeValue = "GrainSizeValue";
inline const std::string pref_VignettingFlag = "VignettingFlag";
inline const std::string pref_VignettingValue = "VignettingValue";
inline const std::string pref_HatchingFlag = "HatchingFlag";
inline const std::string pref_HatchingLineValue = "HatchingLineValue";
inline const std::string pref_HatchingTresholdValue = "HatchingTresholdValue";
inline const std::string pref_HatchingTransparencyValue = "HatchingTransparencyValue";
inline const std::string pref_DOFFlag = "DOFFlag";
inline const std::string pref_DOFValue = "DOFValue";
inline const std::string pref_CurrentMode = "currentMode";
inline const std::string pref_EditImageCurrentTool = "EditImageCurrentTool";
inline const std::string pref_EditImagePenSize = "EditImagePenSize";
inline const std::string pref_EditImagePenOpacity = "EditImagePenOpacity";
inline const std::string pref_EditImageShowScene = "EditImageShowScene";
inline const std::string pref_NetworkRenderingPort = "NetworkRenderingPort";
inline const std::string pref_AutoSave_Active = "AutoSave.Active";
inline const std::string pref_AutoSave_Frequency = "AutoSave.Frequency";
inline const std::string pref_AutoSave_NbrFiles = "AutoSave.NbrFiles";
inline const std::string pref_AutoSave_UseDocumentFolder = "AutoSave.UseDocumentFolder";
inline const std::string pref_AutoSave_DefaultFolderPath = "AutoSave.DefaultFolderPath";
inline const std::string pref_CollectorActive = "Collector.Active";
inline const std::string pref_EnableHardwareAcceleration = "HardwareAcceleration.Enabled";
///@}

/// The preference keys of one renderer's settings, in this order.
struct structRedRendererPref {
    std::string useAmbientOcclusion;        ///< Whether ambient occlusion is on.
    std::string ambientOcclusionSize;       ///< The ambient occlusion's size.
    std::string ambientOcclusionIntensity;  ///< The ambient occlusion's intensity.
    std::string accuracy;                   ///< The rendering accuracy.
    std::string hemisphereSampling;         ///< The hemisphere sampling.
    std::string interpolation;              ///< The interpolation.
    std::string lightsSampling;             ///< The lights' sampling.
    std::string materialsSampling;          ///< The materials' sampling.
    std::string usePhysicalSky;             ///< Whether the physical sky is used.
    std::string useWhiteBalance;            ///< Whether the white balance is on.
    std::string whiteBalanceRed;            ///< The white balance's red part.
    std::string whiteBalanceGreen;          ///< The white balance's green part.
    std::string whiteBalanceBlue;           ///< The white balance's blue part.
    std::string toneMappingExposure;        ///< The tone mapping's exposure.
};

/// The keys of the Physic renderer ("Renderer.Physic." and the setting).
inline const structRedRendererPref pref_Red_Physic = {
    "Renderer.Physic.UseAmbientOcclusion",
    "Renderer.Physic.AmbientOcclusionSize",
    "Renderer.Physic.AmbientOcclusionIntensity",
    "Renderer.Physic.Accuracy",
    "Renderer.Physic.HemisphereSampling",
    "Renderer.Physic.Interpolation",
    "Renderer.Physic.LightsSampling",
    "Renderer.Physic.MaterialsSampling",
    "Renderer.Physic.UsePhysicalSky",
    "Renderer.Physic.UseWhiteBalance",
    "Renderer.Physic.WhiteBalance.Red",
    "Renderer.Physic.WhiteBalance.Green",
    "Renderer.Physic.WhiteBalance.Blue",
    "Renderer.Physic.Tone.Mapping.Exposure",
};
/// The keys of the Fast renderer ("Renderer.Fast." and the setting).
inline const structRedRendererPref pref_Red_Fast = {
    "Renderer.Fast.UseAmbientOcclusion",
    "Renderer.Fast.AmbientOcclusionSize",
    "Renderer.Fast.AmbientOcclusionIntensity",
    "Renderer.Fast.Accuracy",
    "Renderer.Fast.HemisphereSampling",
    "Renderer.Fast.Interpolation",
    "Renderer.Fast.LightsSampling",
    "Renderer.Fast.MaterialsSampling",
    "Renderer.Fast.UsePhysicalSky",
    "Renderer.Fast.UseWhiteBalance",
    "Renderer.Fast.WhiteBalance.Red",
    "Renderer.Fast.WhiteBalance.Green",
    "Renderer.Fast.WhiteBalance.Blue",
    "Renderer.Fast.Tone.Mapping.Exposure",
};
/// The keys of the White renderer ("Renderer.White." and the setting); it
/// shares the Physic renderer's ambient-occlusion switch.
inline const structRedRendererPref pref_Red_White = {
    "Renderer.Physic.UseAmbientOcclusion",
    "Renderer.White.AmbientOcclusionSize",
    "Renderer.White.AmbientOcclusionIntensity",
    "Renderer.White.Accuracy",
    "Renderer.White.HemisphereSampling",
    "Renderer.White.Interpolation",
    "Renderer.White.LightsSampling",
    "Renderer.White.MaterialsSampling",
    "Renderer.White.UsePhysicalSky",
    "Renderer.White.UseWhiteBalance",
    "Renderer.White.WhiteBalance.Red",
    "Renderer.White.WhiteBalance.Green",
    "Renderer.White.WhiteBalance.Blue",
    "Renderer.White.Tone.Mapping.Exposure",
};

namespace XCPreferences4 {

/// Units of edit fields (stored under pref_EditFieldUnits).
enum EUnit : int {
    eUnitMillimeter = 0,  ///< Millimetres.
    eUnitCentimeter = 1,  ///< Centimetres.
    eUnitMeter = 2,       ///< Metres.
    eUnitInch = 3,        ///< Inches.
    eUnitFoot = 4,        ///< Feet.
    eUnitPixel = 5,       ///< Pixels.
};

/// How rendered images are named.
enum ERenderNamingConvention : int {
    eRenderNameFromDocument = 0,         ///< After the document.
    eRenderNameFromDocumentAndView = 1,  ///< After the document and the view.
    eRenderNameFromDocumentAndDate = 2,  ///< After the document and the date.
    eRenderNameCustom = 3,               ///< The name the user gave.
};

/// Where rendered images are saved.
enum ERenderPathConvention : int {
    eRenderPathDocumentFolder = 0,  ///< Beside the document.
    eRenderPathDefaultFolder = 1,   ///< In the default render folder.
    eRenderPathLastFolder = 2,      ///< In the folder used last.
    eRenderPathAsk = 3,             ///< Wherever the user chooses each time.
};

}  // namespace XCPreferences4
