#pragma once
// The frame-rate row's widget: a mode selector over a simple list of rates,
// a numerator/denominator page checked against the device's ranges, and an
// empty page for the property's named options.

#include <obs.hpp>

#include <media-io/frame-rate.h>

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QListWidgetItem;
class QStackedWidget;
class SpinBoxIgnoreScroll;
class VTOComboBox;

struct frame_rate_tag {
	enum Kind : int { Simple = 0, Rational = 1, Option = 2 };
	int kind = Simple;
	const char *name = nullptr;
};
Q_DECLARE_METATYPE(frame_rate_tag)
Q_DECLARE_METATYPE(media_frames_per_second)

using frame_rate_range_t = std::pair<media_frames_per_second, media_frames_per_second>;
using frame_rate_ranges_t = std::vector<frame_rate_range_t>;

bool RateInRange(media_frames_per_second &match, const media_frames_per_second &rate, const frame_rate_range_t &range);
bool FindRateInRanges(media_frames_per_second &match, const media_frames_per_second &rate,
		      const frame_rate_ranges_t &ranges, bool exact);

class OBSFrameRatePropertyWidget : public QWidget {
	Q_OBJECT

public:
	frame_rate_ranges_t ranges;
	VTOComboBox *modeSelect = nullptr;
	QStackedWidget *modeDisplay = nullptr;
	QWidget *labelsPanel = nullptr;
	QLabel *rateLabel = nullptr;
	QLabel *intervalLabel = nullptr;
	QLabel *minRateLabel = nullptr;
	QLabel *maxRateLabel = nullptr;
	VTOComboBox *simpleRates = nullptr;
	VTOComboBox *fpsRange = nullptr;
	SpinBoxIgnoreScroll *numeratorBox = nullptr;
	SpinBoxIgnoreScroll *denominatorBox = nullptr;
	bool inUpdate = false;
	const char *settingName = nullptr;
	obs_data_t *settings = nullptr;
	QLabel *rowLabel = nullptr;

	using QWidget::QWidget;

	bool ApplySimpleRate(obs_data_item_t *&item, const std::optional<media_frames_per_second> &valid);
	bool ApplyRationalRate(obs_data_item_t *&item, const std::optional<media_frames_per_second> &valid);
	void RefreshRateLabels();
	void RefreshRangeLabels();
	void SyncRationalPage(const std::optional<media_frames_per_second> &rate);
	void SyncSimplePage(const std::optional<media_frames_per_second> &rate);
};

// The row's change handler: true when a new value was stored.
bool StoreFrameRate(QWidget *control, const char *name, obs_data_t *settings);
