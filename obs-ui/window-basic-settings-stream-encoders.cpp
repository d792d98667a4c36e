// The stream encoder selectors rebuilt for the chosen service: what the
// service, or else the output that carries its protocol, accepts.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <obs-compat/obs-compat.h>

#include <QSignalBlocker>
#include <QStandardItemModel>

#include <cstring>

namespace {

// Refills the encoder boxes for streaming after a service change and puts the user's selection
// back. rebuildEncoderLists() notes what each box holds, then asks a temporary service, and an
// output type for the member protocol, which codecs they take. Advanced audio encoders outside
// those codecs are left out, while unsuitable video encoders stay in their box but greyed. A
// selection that is no longer listed goes through the fallback function of its box.
// checkServiceCodecs() is the gate: it compares the service index with lastServiceIdx, so protocol
// must be current, and lastServiceIdx still the old one, when it runs.
constexpr const char *k_output_module = "main/output";

bool encoder_registered(const char *id)
{
	const char *type = nullptr;
	// The enumeration returns false once i passes the last registered type, which ends the loop.
	for (size_t i = 0; obs_enum_encoder_types(i, &type); i++)
		if (type && std::strcmp(type, id) == 0)
			return true;
	return false;
}

QStringList split_codecs(const char *list)
{
	// "h264;hevc;" gives two entries, as empty parts are dropped. A null list gives an empty one,
	// which rebuildEncoderLists() treats as no restriction rather than as nothing allowed.
	return list ? QString::fromUtf8(list).split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
}

bool codec_listed(const QStringList &codecs, const char *codec)
{
	// A null codec, as for an id that is not registered, counts as not listed.
	return codec && codecs.contains(QString::fromUtf8(codec), Qt::CaseInsensitive);
}

// The first output type carrying the protocol; failing that the first
// registered one, and at worst the RTMP output.
QString output_type_for(const QString &protocol)
{
	QString found;
	obs_enum_output_types_with_protocol(protocol.toUtf8().constData(), &found, [](void *data, const char *id) {
		*static_cast<QString *>(data) = QString::fromUtf8(id);
		// Returning false stops the enumeration, so found keeps the first match and later types
		// cannot overwrite it.
		return false;
	});
	if (!found.isEmpty())
		return found;
	log_error(false, k_output_module, __FILE__, __LINE__, "output is null, protocol is %s",
		  protocol.toUtf8().constData());
	const char *first = nullptr;
	if (obs_enum_output_types(0, &first) && first)
		return QString::fromUtf8(first);
	log_error(false, k_output_module, __FILE__, __LINE__, "output 0 is still null");
	return QStringLiteral("rtmp_output");
}

struct OutputCodecs {
	QStringList video;
	QStringList audio;
};

// libobs 29 answers an output type's codecs only for an output of it.
OutputCodecs output_codecs(const QString &type)
{
	OutputCodecs codecs;
	// libobs 29 crashes making an output before its video is set up.
	obs_video_info ovi{};
	if (!obs_initialized() || !obs_get_video_info(&ovi))
		return codecs;
	// The output exists just for the two questions below and is released on return; split_codecs()
	// copies the strings while it is still alive.
	OBSOutputAutoRelease output = obs_output_create(type.toUtf8().constData(), "codec query", nullptr, nullptr);
	if (!output)
		return codecs;
	codecs.video = split_codecs(obs_output_get_supported_video_codecs(output));
	codecs.audio = split_codecs(obs_output_get_supported_audio_codecs(output));
	return codecs;
}

// One choice of the simple output mode: data is the value kept in the selector, text the locale
// key of its label, id the libobs encoder whose registration and codec decide whether it is shown
// or greyed.
struct SimpleEncoderItem {
	const char *data;
	const char *text;
	const char *id;
};

// The software entry must stay first: rebuildEncoderLists() recognises it by its address and
// offers it even when unregistered.
constexpr SimpleEncoderItem k_simple_encoders[] = {
	{"x264", "Basic.Settings.Output.Simple.Encoder.Software", "obs_x264"},
	{"qsv", "Basic.Settings.Output.Simple.Encoder.Hardware.QSV.H264", "obs_qsv11"},
	{"qsv_av1", "Basic.Settings.Output.Simple.Encoder.Hardware.QSV.AV1", "obs_qsv11_av1"},
	{"nvenc", "Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.H264", "ffmpeg_nvenc"},
	{"nvenc_av1", "Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.AV1", "jim_av1_nvenc"},
	{"amd_hevc", "Basic.Settings.Output.Simple.Encoder.Hardware.AMD.HEVC", "h265_texture_amf"},
	{"nvenc_hevc", "Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.HEVC", "ffmpeg_hevc_nvenc"},
	{"amd", "Basic.Settings.Output.Simple.Encoder.Hardware.AMD.H264", "h264_texture_amf"},
	{"amd_av1", "Basic.Settings.Output.Simple.Encoder.Hardware.AMD.AV1", "av1_texture_amf"},
};

// The user cannot pick a disabled item, but findData() and setCurrentIndex() still reach it, so a
// remembered encoder that gets greyed remains selected.
void grey_item(QComboBox *combo, int index, const QString &remark)
{
	if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
		if (QStandardItem *item = model->item(index))
			item->setEnabled(false);
	combo->setItemText(index, combo->itemText(index) + QLatin1Char(' ') + remark);
}

} // namespace

// Steps from an HEVC or AV1 encoder to an H.264 one of the same family; other values, the empty
// string included, end at x264. The restore loop relies on that for its second attempt:
// jim_av1_nvenc gives jim_nvenc, and if that is not listed either, an empty argument gives
// obs_x264.
QString OBSBasicSettings::fallbackAdvancedVideoEncoder(const QString &stored)
{
	if (stored == QLatin1String("jim_hevc_nvenc") || stored == QLatin1String("jim_av1_nvenc"))
		return QStringLiteral("jim_nvenc");
	if (stored == QLatin1String("h265_texture_amf") || stored == QLatin1String("av1_texture_amf"))
		return QStringLiteral("h264_texture_amf");
	if (stored == QLatin1String("com.apple.videotoolbox.videoencoder.ave.hevc"))
		return QStringLiteral("com.apple.videotoolbox.videoencoder.ave.avc");
	if (stored == QLatin1String("obs_qsv11_av1"))
		return QStringLiteral("obs_qsv11");
	return QStringLiteral("obs_x264");
}

// The same step for the short values of k_simple_encoders, with x264 for an empty or unknown one.
QString OBSBasicSettings::fallbackSimpleEncoder(const QString &stored)
{
	if (stored == QLatin1String("nvenc_hevc") || stored == QLatin1String("nvenc_av1"))
		return QStringLiteral("nvenc");
	if (stored == QLatin1String("amd_hevc") || stored == QLatin1String("amd_av1"))
		return QStringLiteral("amd");
	if (stored == QLatin1String("apple_hevc"))
		return QStringLiteral("apple_h264");
	if (stored == QLatin1String("qsv_av1"))
		return QStringLiteral("qsv");
	return QStringLiteral("x264");
}

// A registered AAC encoder that is missing from the box was filtered out by codec, so Opus
// replaces it. Other values, including an empty one that has no codec, give the first registered
// AAC encoder in this order, with ffmpeg_aac returned unchecked at the end.
QString OBSBasicSettings::fallbackAudioEncoder(const QString &stored)
{
	const char *codec = obs_get_encoder_codec(stored.toUtf8().constData());
	if (codec && QString::fromUtf8(codec).compare(QLatin1String("aac"), Qt::CaseInsensitive) == 0)
		return QStringLiteral("ffmpeg_opus");
	if (encoder_registered("CoreAudio_AAC"))
		return QStringLiteral("CoreAudio_AAC");
	if (encoder_registered("libfdk_aac"))
		return QStringLiteral("libfdk_aac");
	return QStringLiteral("ffmpeg_aac");
}

QString OBSBasicSettings::fallbackSimpleAudioEncoder(const QString &stored)
{
	return stored == QLatin1String("opus") ? QStringLiteral("aac") : QStringLiteral("opus");
}

void OBSBasicSettings::rebuildEncoderLists(bool streamOnly)
{
	// selectors, fallbacks, remembered and blockers share one index, so a box added or moved here
	// has to move in each of them.
	QComboBox *const selectors[] = {ui->advOutEncoder, ui->simpleOutStrEncoder, ui->advOutAEncoder,
					ui->simpleOutStrAEncoder};
	QString (*const fallbacks[])(const QString &) = {fallbackAdvancedVideoEncoder, fallbackSimpleEncoder,
							 fallbackAudioEncoder, fallbackSimpleAudioEncoder};
	QString remembered[4];
	// Read before the boxes are cleared below. An empty string means nothing was selected, and the
	// last loop then neither restores nor replaces.
	for (int i = 0; i < 4; i++)
		remembered[i] = selectors[i]->currentData().toString();

	OBSService service = SpawnTempService();
	QStringList videoCodecs;
	if (const char **listed = service ? obs_service_get_supported_video_codecs(service) : nullptr)
		for (; *listed; listed++)
			videoCodecs << QString::fromUtf8(*listed);
	// libobs 29 services name no audio codecs: the output's apply.
	QStringList audioCodecs;
	const OutputCodecs carried = output_codecs(output_type_for(protocol));
	audioCodecs = carried.audio;
	// The service's own list wins; the output's fills in when the service names no video codecs or
	// could not be created.
	if (videoCodecs.isEmpty())
		videoCodecs = carried.video;

	std::vector<QSignalBlocker> blockers;
	for (QComboBox *combo : selectors) {
		// One blocker per box, held until the restore loop, because clearing and refilling would
		// otherwise reach the listeners as edits.
		blockers.emplace_back(combo);
		combo->clear();
	}
	if (!streamOnly) {
		ui->advOutRecEncoder->clear();
		ui->advOutRecAEncoder->clear();
	}

	const char *id = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &id); i++) {
		const QString name = QString::fromUtf8(obs_encoder_get_display_name(id));
		const QString data = QString::fromUtf8(id);
		if (obs_get_encoder_type(id) == OBS_ENCODER_VIDEO) {
			// Deprecated and internal video encoders are not offered, so a remembered one counts
			// as missing and is replaced in the last loop.
			if (obs_get_encoder_caps(id) & (OBS_ENCODER_CAP_DEPRECATED | OBS_ENCODER_CAP_INTERNAL))
				continue;
			ui->advOutEncoder->addItem(name, data);
			if (!streamOnly)
				ui->advOutRecEncoder->addItem(name, data);
		} else if (obs_get_encoder_type(id) == OBS_ENCODER_AUDIO) {
			if (audioCodecs.isEmpty() || codec_listed(audioCodecs, obs_get_encoder_codec(id)))
				ui->advOutAEncoder->addItem(name, data);
			if (!streamOnly)
				ui->advOutRecAEncoder->addItem(name, data);
		}
	}

	// Sorting comes before the greying, which works by row, and before "none" goes in at row 0; a
	// later sort would move that entry in among the encoders.
	ui->advOutEncoder->model()->sort(0);
	ui->advOutAEncoder->model()->sort(0);
	if (!streamOnly) {
		ui->advOutRecEncoder->model()->sort(0);
		ui->advOutRecAEncoder->model()->sort(0);
		const QString useStream = lookup_text("Basic.Settings.Output.Adv.Recording.UseStreamEncoder");
		ui->advOutRecEncoder->insertItem(0, useStream, QStringLiteral("none"));
		ui->advOutRecAEncoder->insertItem(0, useStream, QStringLiteral("none"));
		if (ui->advOutRecAEncoder->currentIndex() < 0)
			ui->advOutRecAEncoder->setCurrentIndex(0);
	}

	// The software encoder is always offered, the others once registered.
	for (const SimpleEncoderItem &item : k_simple_encoders)
		if (&item == &k_simple_encoders[0] || encoder_registered(item.id))
			ui->simpleOutStrEncoder->addItem(lookup_text(item.text), QString::fromUtf8(item.data));

	// An encoder whose codec neither the service nor its output takes stays
	// listed, greyed, with the service it does not suit.
	if (!videoCodecs.isEmpty()) {
		const QString remark = lookup_text("CodecCompat.Incompatible").arg(ui->service->currentText());
		for (int i = 0; i < ui->advOutEncoder->count(); i++)
			if (!codec_listed(videoCodecs,
					  obs_get_encoder_codec(ui->advOutEncoder->itemData(i).toString().toUtf8())))
				grey_item(ui->advOutEncoder, i, remark);
		for (const SimpleEncoderItem &item : k_simple_encoders) {
			const int index = ui->simpleOutStrEncoder->findData(QString::fromUtf8(item.data));
			// x264 may be listed without being registered. Its codec would then be null and it
			// would be greyed, hence the registration check.
			if (index >= 0 && encoder_registered(item.id) &&
			    !codec_listed(videoCodecs, obs_get_encoder_codec(item.id)))
				grey_item(ui->simpleOutStrEncoder, index, remark);
		}
	}

	if (isWhipDestination()) {
		if (encoder_registered("ffmpeg_opus"))
			ui->simpleOutStrAEncoder->addItem(lookup_text("Basic.Settings.Output.Simple.Codec.Opus"),
							  QStringLiteral("opus"));
	} else if (encoder_registered("CoreAudio_AAC") || encoder_registered("libfdk_aac") ||
		   encoder_registered("ffmpeg_aac")) {
		ui->simpleOutStrAEncoder->addItem(lookup_text("Basic.Settings.Output.Simple.Codec.AAC.Default"),
						  QStringLiteral("aac"));
	}
	ui->simpleOutStrAEncoder->setCurrentIndex(0);

	for (int i = 0; i < 4; i++) {
		QComboBox *combo = selectors[i];
		QString value = remembered[i];
		bool replaced = false;
		// Greyed encoders are still found here, so this replaces values absent from the box, such
		// as an audio encoder left out for its codec.
		if (!value.isEmpty() && combo->findData(value) < 0) {
			value = fallbacks[i](value);
			// A replacement this machine lacks as well would leave the
			// selector empty: the encoder every machine has instead.
			if (combo->findData(value) < 0)
				value = fallbacks[i](QString());
			combo->setProperty("changed", true);
			OutputsChanged();
			replaced = true;
		}
		// Putting back the same encoder is no edit: only a replacement
		// reaches the selector's listeners.
		if (replaced)
			blockers[i].unblock();
		if (!value.isEmpty())
			combo->setCurrentIndex(combo->findData(value));
		blockers[i].unblock();
	}
}

// False while the dialog loads, which keeps on_service_currentIndexChanged() from advancing
// lastServiceIdx. An unchanged index returns true without a rebuild.
bool OBSBasicSettings::checkServiceCodecs()
{
	if (loading)
		return false;
	if (ui->service->currentIndex() != lastServiceIdx)
		rebuildEncoderLists(true);
	return true;
}
