// The stream service's recommended limits: their text on the Stream page and
// the resolutions and frame rates the Video page may offer under them.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "window-basic-main.hpp"

#include <util/bmem.h>

#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using ResolutionList = std::vector<std::pair<int, int>>;

// What the service caps, with zero or an empty list for no cap. A default-constructed value
// therefore means unlimited, which is how UpdateResFPSLimits() lifts the limits when the user
// ignores them and how service_limits() answers a null service.
struct ServiceLimits {
	int videoBitrate = 0;
	int audioBitrate = 0;
	ResolutionList resolutions;
	int maxFps = 0;
};

ServiceLimits service_limits(obs_service_t *service)
{
	ServiceLimits limits;
	if (!service)
		return limits;
	obs_service_get_max_bitrate(service, &limits.videoBitrate, &limits.audioBitrate);
	obs_service_resolution *listed = nullptr;
	size_t count = 0;
	obs_service_get_supported_resolutions(service, &listed, &count);
	for (size_t i = 0; i < count; i++)
		limits.resolutions.emplace_back(listed[i].cx, listed[i].cy);
	// The array belongs to the caller, and its sizes have been copied out by now. With nothing
	// reported it is still null, which bfree() accepts.
	bfree(listed);
	obs_service_get_max_fps(service, &limits.maxFps);
	return limits;
}

// "1920x1080" sets both numbers and returns true. On "1920x" cx is still written while cy keeps
// its value, so callers that ignore the result start both at 0.
bool parse_size(const QString &text, int &cx, int &cy)
{
	return std::sscanf(text.toUtf8().constData(), "%dx%d", &cx, &cy) == 2;
}

// "24 NTSC" counts as 24: the number the text starts with.
double leading_number(const QString &text)
{
	return std::strtod(text.toUtf8().constData(), nullptr);
}

// Disabling keeps the item in its row, so indexes found before the call still hold.
void set_item_enabled(QComboBox *combo, int index, bool enabled)
{
	if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
		if (QStandardItem *item = model->item(index))
			item->setEnabled(enabled);
}

} // namespace

void OBSBasicSettings::refreshRecommendedLimits()
{
	ui->ignoreRecommended->show();
	ui->enforceSettingsLabel->show();

	// With unsaved changes on the page this is a service built from the controls, so the text
	// follows the selection before it is saved.
	OBSService service = effectiveStreamService();
	const ServiceLimits limits = service_limits(service);

	QStringList parts;
	if (limits.videoBitrate)
		parts << lookup_text("Basic.Settings.Stream.Recommended.MaxVideoBitrate").arg(limits.videoBitrate);
	if (limits.audioBitrate)
		parts << lookup_text("Basic.Settings.Stream.Recommended.MaxAudioBitrate").arg(limits.audioBitrate);
	if (!limits.resolutions.empty()) {
		std::pair<int, int> largest = limits.resolutions.front();
		// Largest by width plus height: 1920x1080 scores 3000 and beats 1280x720 with 2000. On a
		// tie, as with 1080x1920, the earlier entry stays.
		for (const auto &size : limits.resolutions)
			if (size.first + size.second > largest.first + largest.second)
				largest = size;
		parts << lookup_text("Basic.Settings.Stream.Recommended.MaxResolution")
				 .arg(QStringLiteral("%1x%2").arg(largest.first).arg(largest.second));
	}
	if (limits.maxFps)
		parts << lookup_text("Basic.Settings.Stream.Recommended.MaxFPS").arg(limits.maxFps);
	ui->enforceSettingsLabel->setText(parts.join(QStringLiteral("<br>")));
}

void OBSBasicSettings::DisplayEnforceWarning(bool checked)
{
	if (checked) {
		const QMessageBox::StandardButton answer =
			message_box_question(this, lookup_text("Basic.Settings.Stream.IgnoreRecommended.Warn.Title"),
					     lookup_text("Basic.Settings.Stream.IgnoreRecommended.Warn.Text"),
					     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
		if (answer == QMessageBox::No) {
			// setChecked() emits toggled but not clicked, so the question does not come up again,
			// while the toggled connection from setUpStreamPage() puts the limits back. Queued, it
			// runs after the click has been handled.
			QMetaObject::invokeMethod(ui->ignoreRecommended, "setChecked", Qt::QueuedConnection,
						  Q_ARG(bool, false));
			return;
		}
	}
	SimpleRecordingEncoderChanged();
}

// Narrows output resolution and frame rate to the service's limits, or lifts them again. Both
// nearest choices are worked out before a box is touched, since refilling loses the current
// values. False means nothing was done, because the dialog is loading or no service is selected.
bool OBSBasicSettings::UpdateResFPSLimits()
{
	if (loading || ui->service->currentIndex() < 0)
		return false;

	ServiceLimits limits;
	if (!ui->ignoreRecommended->isChecked()) {
		OBSService service = effectiveStreamService();
		limits = service_limits(service);
	}

	int cx = 0;
	int cy = 0;
	parse_size(ui->outputResolution->currentText(), cx, cy);
	int closest = -1;
	if (!limits.resolutions.empty()) {
		long best = -1;
		for (size_t i = 0; i < limits.resolutions.size(); i++) {
			const auto &[w, h] = limits.resolutions[i];
			// From 1920x1080, offers of 1280x720 and 1600x900 are 1000 and 500 away, so 1600x900
			// wins. Equal distances keep the earlier offer.
			const long distance = std::labs(long(w) - cx) + std::labs(long(h) - cy);
			if (best < 0 || distance < best) {
				best = distance;
				closest = int(i);
			}
		}
	}

	int closestFps = -1;
	if (limits.maxFps) {
		double current = 0.0;
		switch (ui->fpsType->currentIndex()) {
		case 1:
			current = ui->fpsInteger->value();
			break;
		case 2:
			// A zero denominator counts as rate 0 instead of dividing by it.
			current = ui->fpsDenominator->value()
					  ? double(ui->fpsNumerator->value()) / ui->fpsDenominator->value()
					  : 0.0;
			break;
		default:
			current = leading_number(ui->fpsCommon->currentText());
			break;
		}
		double best = 1e12;
		for (int i = 0; i < ui->fpsCommon->count(); i++) {
			const double value = leading_number(ui->fpsCommon->itemText(i));
			// Rates above the cap are no candidates. With a cap of 30 and 60 set now, 30 is 30
			// away and 29.97 is 30.03 away, so 30 is taken; closestFps stays -1 if nothing fits.
			if (value > limits.maxFps)
				continue;
			const double distance = std::fabs(value - current);
			if (distance < best) {
				best = distance;
				closestFps = i;
			}
		}
	}

	// The limits apply as they are: nothing is asked.
	if (!limits.resolutions.empty()) {
		QSignalBlocker blocker(ui->outputResolution);
		ui->outputResolution->clear();
		// Not editable, so a size outside the list cannot be typed. The else branch reads this
		// same state as the sign that a limited list is in place.
		ui->outputResolution->setEditable(false);
		if (!outputResolutionLimited) {
			connect(ui->outputResolution, &QComboBox::currentIndexChanged, this,
				&OBSBasicSettings::VideoChangedResolution, Qt::UniqueConnection);
			outputResolutionLimited = true;
		}
		ui->outputResolution->setProperty("changed", false);
		for (const auto &[w, h] : limits.resolutions)
			ui->outputResolution->addItem(QStringLiteral("%1x%2").arg(w).arg(h));
		ui->outputResolution->setCurrentIndex(closest);
	} else if (!ui->outputResolution->isEditable()) {
		const QString previous = ui->outputResolution->currentText();
		int baseCx = 0;
		int baseCy = 0;
		parse_size(ui->baseResolution->currentText(), baseCx, baseCy);
		restoreOutputResolutionList(baseCx, baseCy, previous);
	}

	for (int i = 0; i < ui->fpsCommon->count(); i++)
		set_item_enabled(ui->fpsCommon, i,
				 !limits.maxFps || leading_number(ui->fpsCommon->itemText(i)) <= limits.maxFps);
	if (limits.maxFps) {
		// Typed integer and fractional rates could exceed the cap, so the common list takes over
		// and the other two types are disabled below until no cap applies.
		ui->fpsType->setCurrentIndex(0);
		if (closestFps >= 0)
			ui->fpsCommon->setCurrentIndex(closestFps);
	}
	set_item_enabled(ui->fpsType, 1, !limits.maxFps);
	set_item_enabled(ui->fpsType, 2, !limits.maxFps);
	return true;
}

// The argument is ignored: the main window's answer picks the panel, and without a main window the
// single-track one shows.
void OBSBasicSettings::chooseStreamTrackPanel(const QString &)
{
	ui->advStreamTrackWidget->setCurrentWidget(main && main->singleSrtOrRistChannel() ? ui->streamMultiTracks
											  : ui->streamSingleTracks);
}

void OBSBasicSettings::restoreOutputResolutionList(int baseCx, int baseCy, const QString &text)
{
	outputResolutionLimited = false;
	RecreateOutputResolutionWidget();
	// The size the service allowed stays while it fits the canvas's aspect.
	UpdateOutputAspectLabel(text);
	// A canvas size that could not be read arrives as 0. The check also keeps a negative number
	// from wrapping in the unsigned casts; in either case just the text goes back, with signals
	// blocked.
	if (baseCx > 0 && baseCy > 0)
		ResetDownscales(uint32_t(baseCx), uint32_t(baseCy), true);
	else {
		const QSignalBlocker blocker(ui->outputResolution);
		ui->outputResolution->setEditText(text);
	}
}
