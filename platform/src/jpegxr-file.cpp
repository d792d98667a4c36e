#include "platform/jpegxr-file.h"

#include <JXRGlue.h>

#include <cstdio>

namespace vto::platform {

namespace {

// libjxr's objects, released in reverse order whatever step fails.
struct JxrWrite {
	PKFactory *factory = nullptr;
	PKCodecFactory *codecs = nullptr;
	PKImageEncode *encoder = nullptr;
	WMPStream *stream = nullptr;

	~JxrWrite()
	{
		// The encoder owns the stream once initialised on it.
		if (encoder)
			encoder->Release(&encoder);
		else if (stream)
			stream->Close(&stream);
		if (codecs)
			codecs->Release(&codecs);
		if (factory)
			factory->Release(&factory);
	}
};

bool jxr_encode(const std::string &path, uint32_t cx, uint32_t cy, const std::vector<uint8_t> &pixels)
{
	// libjxr's file stream cannot be closed after a failed open: a file that
	// cannot be created is found out first.
	if (FILE *probe = std::fopen(path.c_str(), "wb"))
		std::fclose(probe);
	else
		return false;

	JxrWrite w;
	// The stream before the encoder: libjxr cannot release an encoder that
	// was never given one.
	if (Failed(PKCreateFactory(&w.factory, PK_SDK_VERSION)))
		return false;
	if (Failed(w.factory->CreateStreamFromFilename(&w.stream, path.c_str(), "wb"))) {
		w.stream = nullptr;
		return false;
	}
	if (Failed(PKCreateCodecFactory(&w.codecs, WMP_SDK_VERSION)))
		return false;
	PKImageEncode *encoder = nullptr;
	if (Failed(w.codecs->CreateCodec(&IID_PKImageWmpEncode, reinterpret_cast<void **>(&encoder))) || !encoder)
		return false;

	// Quantiser 1 on colour and alpha: the lossless setting.
	CWMIStrCodecParam params = {};
	params.bVerbose = FALSE;
	params.cfColorFormat = YUV_444;
	params.bdBitDepth = BD_LONG;
	params.bfBitstreamFormat = FREQUENCY;
	params.bProgressiveMode = TRUE;
	params.olOverlap = OL_ONE;
	params.cNumOfSliceMinus1H = 0;
	params.cNumOfSliceMinus1V = 0;
	params.sbSubband = SB_ALL;
	params.uAlphaMode = 2;
	params.uiDefaultQPIndex = 1;
	params.uiDefaultQPIndexAlpha = 1;
	// From here the encoder holds the stream, also when this step fails.
	const bool initialised = !Failed(encoder->Initialize(encoder, w.stream, &params, sizeof(params)));
	w.encoder = encoder;
	w.stream = nullptr;
	if (!initialised)
		return false;

	if (Failed(w.encoder->SetPixelFormat(w.encoder, GUID_PKPixelFormat64bppRGBAHalf)) ||
	    !IsEqualGUID(w.encoder->guidPixFormat, GUID_PKPixelFormat64bppRGBAHalf))
		return false;
	if (Failed(w.encoder->SetSize(w.encoder, I32(cx), I32(cy))) ||
	    Failed(w.encoder->SetResolution(w.encoder, 72.0f, 72.0f)))
		return false;
	// libjxr does not write through the buffer, but takes it as mutable.
	U8 *data = const_cast<U8 *>(pixels.data());
	return !Failed(w.encoder->WritePixels(w.encoder, cy, data, cx * 8));
}

} // namespace

bool writeJpegXrRgbaHalf(const std::string &path, uint32_t cx, uint32_t cy, const std::vector<uint8_t> &pixels)
{
	if (path.empty() || !cx || !cy || pixels.size() != size_t(cx) * cy * 8)
		return false;
	const bool written = jxr_encode(path, cx, cy, pixels);
	if (!written)
		std::remove(path.c_str());
	return written;
}

} // namespace vto::platform
