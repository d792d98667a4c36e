// The frame-rate row: picks a rate from common and device rates, as a
// numerator and a denominator within the device's ranges, or one of the
// property's named options; flags a stored value that fits none of them.

#include "properties-view-frame-rate.hpp"
#include "properties-view.hpp"

#include "locale.hpp"
#include "slider-ignore-scroll.hpp"

#include <libwidgetkit/VTOComboBox.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// A no-break space before "ms".
const QString k_interval_text = QStringLiteral("Frame Interval: %1\u00a0ms");

// A well-known rate with the name shown for it. The name is rounded while the rate is exact:
// "29.97" is 30000/1001.
struct CommonRate {
	const char *name;
	media_frames_per_second rate;
};
// Must stay sorted from fast to slow. MergeRangeBounds finds the place of a new rate by walking
// down from the fastest.
const CommonRate k_common_rates[] = {
	{"240", {240, 1}},         {"144", {144, 1}},        {"120", {120, 1}}, {"119.88", {120000, 1001}},
	{"60", {60, 1}},           {"59.94", {60000, 1001}}, {"50", {50, 1}},   {"48", {48, 1}},
	{"30", {30, 1}},           {"29.97", {30000, 1001}}, {"25", {25, 1}},   {"24", {24, 1}},
	{"23.976", {24000, 1001}},
};

// Compares the fields, not the value: 60/1 and 120/2 are the same speed but not equal here. A
// stored 120/2 therefore does not select the "60" entry.
bool operator==(const media_frames_per_second &a, const media_frames_per_second &b)
{
	return a.numerator == b.numerator && a.denominator == b.denominator;
}

// The time of one frame in seconds, so 25/1 gives 0.04. It falls as the rate rises, which turns
// the bounds round in the range tests.
double interval(const media_frames_per_second &rate)
{
	return media_frames_per_second_to_frame_interval(rate);
}

double value(const media_frames_per_second &rate)
{
	return media_frames_per_second_to_fps(rate);
}

// Uses the fewest digits that still identify the number, so 30 is shown as "30" and not with
// trailing zeros.
QString shortest(double number)
{
	return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// The static initialiser runs once per process, however many rows are built. BuildFrameRateWidget
// calls this before it puts the first tag or rate into a QVariant.
void register_types()
{
	static const bool done = [] {
		qRegisterMetaType<frame_rate_tag>("frame_rate_tag");
		qRegisterMetaType<media_frames_per_second>("media_frames_per_second");
		return true;
	}();
	(void)done;
}

// An entry for the simple page. A null name marks a rate that came from a range bound, and its
// text is then worked out from the rate.
struct Candidate {
	const char *name;
	media_frames_per_second rate;
};

// Adds the ends of each range to the list, which must be sorted from fast to slow and stays so. A
// bound within 0.01 of a listed rate is dropped as a duplicate. For a range from 15 to 60, the 60
// is already there and the 15 goes to the end, after 23.976.
void MergeRangeBounds(std::vector<Candidate> &entries, const frame_rate_ranges_t &ranges)
{
	auto insert = [&](const media_frames_per_second &bound) {
		const double v = value(bound);
		for (const Candidate &c : entries)
			if (std::fabs(value(c.rate) - v) < 0.01)
				return;
		auto it = entries.begin();
		while (it != entries.end() && value(it->rate) > v)
			++it;
		entries.insert(it, Candidate{nullptr, bound});
	};
	for (const frame_rate_range_t &range : ranges) {
		insert(range.first);
		insert(range.second);
	}
}

// Returns true if the setting was written. A choice equal to the stored valid rate is left alone.
// The blank entry carries 0/0, which equals no valid rate, so choosing it is written and leaves
// the setting without a usable rate.
bool WriteSimpleChoice(const QVariant &data, obs_data_item_t *&item,
		       const std::optional<media_frames_per_second> &valid)
{
	if (!data.canConvert<media_frames_per_second>())
		return false;
	const auto rate = data.value<media_frames_per_second>();
	if (valid && *valid == rate)
		return false;
	obs_data_item_set_frames_per_second(&item, rate, nullptr);
	return true;
}

// Gives the stored rate, or nothing if it is absent or invalid. The option name is handed out in
// both cases, because a named option is stored with the rate 0/0 and would otherwise look like no
// value. The name belongs to the item, so the item must be held while it is used.
std::optional<media_frames_per_second> stored_rate(obs_data_item_t *item, const char **option)
{
	media_frames_per_second rate{};
	const char *name = nullptr;
	const bool has = obs_data_item_get_frames_per_second(item, &rate, &name);
	if (option)
		*option = name;
	if (!has || !media_frames_per_second_is_valid(rate))
		return std::nullopt;
	return rate;
}

} // namespace

// Ranges are pairs of slowest and fastest rate, so the interval of second is the lower limit. For
// 30 in 15 to 60 the test is 0.0167 <= 0.0333 <= 0.0667. Both ends count as inside, and match is
// left untouched on failure.
bool RateInRange(media_frames_per_second &match, const media_frames_per_second &rate, const frame_rate_range_t &range)
{
	const double i = interval(rate);
	if (interval(range.second) <= i && i <= interval(range.first)) {
		match = rate;
		return true;
	}
	return false;
}

// Looks for a range that holds the rate. Unless exact is set, a range end that is almost the same
// rate also counts, and match then receives that end instead of the rate asked for.
bool FindRateInRanges(media_frames_per_second &match, const media_frames_per_second &rate,
		      const frame_rate_ranges_t &ranges, bool exact)
{
	const double i = interval(rate);
	// The tolerance is relative, a hundred-thousandth of the interval. With a range ending at
	// 5994/100, the common 60000/1001 lies just outside but differs by about a millionth, so
	// 5994/100 is offered under the name "59.94".
	const double tolerance = i * 0.00001;
	bool hit = false;
	for (const frame_rate_range_t &range : ranges) {
		if (RateInRange(match, rate, range))
			return true;
		if (exact)
			continue;
		const double toMax = std::fabs(interval(range.second) - i);
		const double toMin = std::fabs(interval(range.first) - i);
		// A near hit is only remembered: a later range that really contains the rate still wins
		// and returns at once. The finite checks keep out bounds whose interval cannot be
		// computed, such as one with a numerator of 0.
		if (std::isfinite(toMax) && toMax < tolerance) {
			match = range.second;
			hit = true;
		} else if (std::isfinite(toMin) && toMin < tolerance) {
			match = range.first;
			hit = true;
		}
	}
	return hit;
}

// Fills the list with the common rates that the ranges allow plus the ends of the ranges, and sets
// selected if the current rate is among them.
static QWidget *BuildSimpleRatePage(OBSFrameRatePropertyWidget *w, bool &selected,
				    const std::optional<media_frames_per_second> &current)
{
	auto *page = new QWidget;
	page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	auto *layout = new QVBoxLayout(page);
	layout->setContentsMargins(0, 0, 0, 0);
	w->simpleRates = new VTOComboBox;
	// The blank entry has to stay at index 0: SyncSimplePage falls back to that index for a rate
	// that is not in the list.
	w->simpleRates->addItem(QString(), QVariant::fromValue(media_frames_per_second{0, 0}));

	std::vector<Candidate> candidates;
	for (const CommonRate &common : k_common_rates) {
		media_frames_per_second match{};
		// The matched rate is stored in the entry, not the table's own, so what gets written is a
		// rate the range itself names where the two differ slightly.
		if (FindRateInRanges(match, common.rate, w->ranges, false))
			candidates.push_back({common.name, match});
	}
	MergeRangeBounds(candidates, w->ranges);
	for (const Candidate &c : candidates) {
		const QString text = c.name ? QString::fromLatin1(c.name) : shortest(value(c.rate));
		w->simpleRates->addItem(text, QVariant::fromValue(c.rate));
		if (current && *current == c.rate) {
			w->simpleRates->setCurrentIndex(w->simpleRates->count() - 1);
			selected = true;
		}
	}
	layout->addWidget(w->simpleRates, 0, Qt::AlignTop);
	return page;
}

// Builds the page with the range list and the two spin boxes. selected is set if the current rate
// lies in one of the ranges, even if it is not a common rate.
static QWidget *BuildRationalRatePage(OBSFrameRatePropertyWidget *w, bool &selected,
				      const std::optional<media_frames_per_second> &current)
{
	auto *page = new QWidget;
	page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	auto *layout = new QFormLayout(page);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(4);

	auto *rangesLabel = new QLabel(lookup_text("Basic.PropertiesView.FPS.ValidFPSRanges"));
	rangesLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	w->fpsRange = new VTOComboBox;
	w->fpsRange->setObjectName(QStringLiteral("fpsRange"));
	w->fpsRange->setStyleSheet(QStringLiteral("width: 100%;"));
	for (size_t i = 0; i < w->ranges.size(); ++i) {
		const frame_rate_range_t &range = w->ranges[i];
		// Each entry carries its index into w->ranges, and the readers check that index against
		// the size of the vector before using it.
		w->fpsRange->addItem(
			QStringLiteral("%1 - %2").arg(shortest(value(range.first)), shortest(value(range.second))),
			QVariant::fromValue(qulonglong(i)));
		media_frames_per_second match{};
		if (current && RateInRange(match, *current, range)) {
			w->fpsRange->setCurrentIndex(int(i));
			selected = true;
		}
	}
	layout->addRow(rangesLabel, w->fpsRange);

	auto *numeratorLabel = new QLabel(lookup_text("Basic.Settings.Video.Numerator"));
	auto *denominatorLabel = new QLabel(lookup_text("Basic.Settings.Video.Denominator"));
	numeratorLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	denominatorLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	w->numeratorBox = new SpinBoxIgnoreScroll;
	w->denominatorBox = new SpinBoxIgnoreScroll;
	for (SpinBoxIgnoreScroll *box : {w->numeratorBox, w->denominatorBox}) {
		// A spin box holds an int while the fields are unsigned 32-bit, so values are capped on
		// the way in: 4294967295 is shown as 2147483647. Zero is allowed because 0/0 stands for no
		// rate.
		box->setRange(0, std::numeric_limits<int>::max());
		box->setStyleSheet(QStringLiteral("width: 100%;"));
	}
	if (current) {
		w->numeratorBox->setValue(int(std::min<uint32_t>(current->numerator, INT32_MAX)));
		w->denominatorBox->setValue(int(std::min<uint32_t>(current->denominator, INT32_MAX)));
	}
	layout->addRow(numeratorLabel, w->numeratorBox);
	layout->addRow(denominatorLabel, w->denominatorBox);
	return page;
}

// Moves the ranges out of the caller's vector into the widget, so the caller must not use its own
// afterwards. The mode is chosen by precedence: a matching named option, then the simple list,
// then a range. If none fits, warning is set and left for the caller to act on.
static OBSFrameRatePropertyWidget *BuildFrameRateWidget(obs_property_t *property, bool &warning, const char *option,
							const std::optional<media_frames_per_second> &current,
							frame_rate_ranges_t &ranges)
{
	register_types();
	auto *w = new OBSFrameRatePropertyWidget;
	w->ranges = std::move(ranges);
	auto *outer = new QVBoxLayout(w);
	outer->setContentsMargins(0, 0, 0, 0);

	// The positions matter: Simple is 0 and Rational is 1, the same as their pages. The separator
	// and the options come after them and share page 2.
	w->modeSelect = new VTOComboBox;
	w->modeSelect->setObjectName(QStringLiteral("modeSelect"));
	w->modeSelect->addItem(lookup_text("Basic.PropertiesView.FPS.Simple"),
			       QVariant::fromValue(frame_rate_tag{frame_rate_tag::Simple}));
	w->modeSelect->addItem(lookup_text("Basic.PropertiesView.FPS.Rational"),
			       QVariant::fromValue(frame_rate_tag{frame_rate_tag::Rational}));
	w->modeSelect->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
	bool optionMatched = false;
	const size_t options = obs_property_frame_rate_options_count(property);
	if (options)
		w->modeSelect->insertSeparator(w->modeSelect->count());
	for (size_t i = 0; i < options; ++i) {
		const char *name = obs_property_frame_rate_option_name(property, i);
		w->modeSelect->addItem(QString::fromUtf8(obs_property_frame_rate_option_description(property, i)),
				       QVariant::fromValue(frame_rate_tag{frame_rate_tag::Option, name}));
		if (name && option && strcmp(name, option) == 0) {
			w->modeSelect->setCurrentIndex(w->modeSelect->count() - 1);
			optionMatched = true;
		}
	}
	outer->addWidget(w->modeSelect, 0, Qt::AlignTop);

	w->modeDisplay = new QStackedWidget;
	w->modeDisplay->setObjectName(QStringLiteral("modeDisplay"));
	bool matched = optionMatched;
	bool simpleSelected = false;
	w->modeDisplay->addWidget(BuildSimpleRatePage(w, simpleSelected, current));
	if (!optionMatched && simpleSelected) {
		matched = true;
		w->modeDisplay->setCurrentIndex(0);
		w->modeSelect->setCurrentIndex(0);
	}
	bool rationalSelected = false;
	w->modeDisplay->addWidget(BuildRationalRatePage(w, rationalSelected, current));
	if (!matched && rationalSelected) {
		matched = true;
		w->modeDisplay->setCurrentIndex(1);
		w->modeSelect->setCurrentIndex(1);
	}
	// An empty third page for named options, which have nothing more to set.
	w->modeDisplay->addWidget(new QWidget);
	if (optionMatched) {
		w->modeDisplay->setCurrentIndex(2);
	} else if (!matched) {
		// A valid rate that fits nowhere is shown on the rational page, where the spin boxes can
		// display any numbers. Without a valid rate the simple page is shown with its blank entry.
		const int page = current ? 1 : 0;
		w->modeDisplay->setCurrentIndex(page);
		w->modeSelect->setCurrentIndex(page);
		warning = true;
	}

	auto *row = new QHBoxLayout;
	row->setContentsMargins(0, 0, 0, 0);
	row->addWidget(w->modeDisplay, 0, Qt::AlignTop);
	w->labelsPanel = new QWidget;
	w->labelsPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	auto *labels = new QVBoxLayout(w->labelsPanel);
	labels->setContentsMargins(0, 0, 0, 0);
	// The texts set here are placeholders. RefreshRateLabels replaces or hides them before the row
	// is finished.
	w->rateLabel = new QLabel(QStringLiteral("FPS: 22"));
	w->intervalLabel = new QLabel(k_interval_text.arg(QStringLiteral("0.123")));
	w->minRateLabel = new QLabel(QStringLiteral("Min FPS: 1/1"));
	w->maxRateLabel = new QLabel(QStringLiteral("Max FPS: 2/1"));
	for (QLabel *label : {w->minRateLabel, w->maxRateLabel}) {
		label->hide();
		label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
	}
	for (QLabel *label : {w->rateLabel, w->intervalLabel, w->minRateLabel, w->maxRateLabel})
		labels->addWidget(label);
	row->addWidget(w->labelsPanel, 0, Qt::AlignTop);
	outer->addLayout(row);
	return w;
}

// Brings the rational page in line with a rate chosen on the simple one. The spin boxes raise
// valueChanged here, so the caller must have inUpdate set, or each step would be stored as a
// change of its own.
void OBSFrameRatePropertyWidget::SyncRationalPage(const std::optional<media_frames_per_second> &rate)
{
	if (!rate || !media_frames_per_second_is_valid(*rate)) {
		numeratorBox->setValue(0);
		denominatorBox->setValue(0);
		return;
	}
	// Selects the first range that holds the rate. If none does, the range list keeps its
	// selection and only the numbers change.
	for (int i = 0; i < fpsRange->count(); ++i) {
		const qulonglong index = fpsRange->itemData(i).toULongLong();
		media_frames_per_second match{};
		if (index < ranges.size() && RateInRange(match, *rate, ranges[index])) {
			fpsRange->setCurrentIndex(i);
			break;
		}
	}
	numeratorBox->setValue(int(std::min<uint32_t>(rate->numerator, INT32_MAX)));
	denominatorBox->setValue(int(std::min<uint32_t>(rate->denominator, INT32_MAX)));
}

// Selects the entry with exactly this rate, or the blank one at index 0 when the rate is missing,
// invalid or not in the list.
void OBSFrameRatePropertyWidget::SyncSimplePage(const std::optional<media_frames_per_second> &rate)
{
	if (rate && media_frames_per_second_is_valid(*rate)) {
		for (int i = 0; i < simpleRates->count(); ++i) {
			const QVariant data = simpleRates->itemData(i);
			if (data.canConvert<media_frames_per_second>() &&
			    data.value<media_frames_per_second>() == *rate) {
				simpleRates->setCurrentIndex(i);
				return;
			}
		}
	}
	simpleRates->setCurrentIndex(0);
}

// The other page is synchronised only after a real write. item is passed by reference because the
// setter takes its address and may put another pointer there.
bool OBSFrameRatePropertyWidget::ApplySimpleRate(obs_data_item_t *&item,
						 const std::optional<media_frames_per_second> &valid)
{
	const QVariant data = simpleRates->currentData();
	if (!WriteSimpleChoice(data, item, valid))
		return false;
	SyncRationalPage(data.value<media_frames_per_second>());
	return true;
}

// A pair with a zero in it, such as 30/0, skips the comparison and is written as it stands.
// stored_rate then reports no valid rate.
bool OBSFrameRatePropertyWidget::ApplyRationalRate(obs_data_item_t *&item,
						   const std::optional<media_frames_per_second> &valid)
{
	const media_frames_per_second rate{uint32_t(numeratorBox->value()), uint32_t(denominatorBox->value())};
	if (valid && media_frames_per_second_is_valid(rate) && *valid == rate)
		return false;
	obs_data_item_set_frames_per_second(&item, rate, nullptr);
	SyncSimplePage(rate);
	return true;
}

// Shows the limits of the selected range, and only in rational mode. The separator in the mode
// list carries no tag, so it counts as not rational.
void OBSFrameRatePropertyWidget::RefreshRangeLabels()
{
	const QVariant mode = modeSelect->currentData();
	const bool rational =
		mode.canConvert<frame_rate_tag>() && mode.value<frame_rate_tag>().kind == frame_rate_tag::Rational;
	const QVariant index = fpsRange->currentData();
	if (!rational || !index.isValid() || index.toULongLong() >= ranges.size()) {
		minRateLabel->hide();
		maxRateLabel->hide();
		return;
	}
	const frame_rate_range_t &range = ranges[index.toULongLong()];
	minRateLabel->setText(QStringLiteral("Min FPS: %1/%2").arg(range.first.numerator).arg(range.first.denominator));
	maxRateLabel->setText(
		QStringLiteral("Max FPS: %1/%2").arg(range.second.numerator).arg(range.second.denominator));
	minRateLabel->show();
	maxRateLabel->show();
}

// Reads the rate back from the settings, not from the controls, so it must run after a write. An
// automatically selected rate takes precedence over the stored one in the labels.
void OBSFrameRatePropertyWidget::RefreshRateLabels()
{
	RefreshRangeLabels();
	obs_data_item_t *item = obs_data_item_byname(settings, settingName);
	std::optional<media_frames_per_second> rate;
	media_frames_per_second found{};
	if (obs_data_item_get_autoselect_frames_per_second(item, &found, nullptr))
		rate = found;
	const char *option = nullptr;
	if (!rate)
		rate = stored_rate(item, &option);
	else
		stored_rate(item, &option);
	if (rate) {
		rateLabel->show();
		intervalLabel->show();
		media_frames_per_second match{};
		// The label is marked as an error when the rate lies outside all ranges and no option is
		// stored. The exact test is used, so a rate just past a bound is marked although the
		// simple page would have accepted it as a near match.
		if (rowLabel)
			rowLabel->setObjectName(option || FindRateInRanges(match, *rate, ranges, true)
							? QString()
							: QStringLiteral("errorLabel"));
		rateLabel->setText(QStringLiteral("FPS: %1").arg(shortest(value(*rate))));
		// The interval is in seconds, so it is multiplied by 1000 for display: 25/1 gives 40 ms.
		intervalLabel->setText(k_interval_text.arg(shortest(interval(*rate) * 1000)));
	} else {
		rateLabel->hide();
		intervalLabel->hide();
		if (!option && rowLabel)
			rowLabel->setObjectName(QStringLiteral("errorLabel"));
	}
	obs_data_item_release(&item);
}

// Writes the control's choice for the current mode and returns true only if something was written.
// An unchanged choice, a control of another type and a mode entry without a tag all give false.
bool StoreFrameRate(QWidget *control, const char *name, obs_data_t *settings)
{
	auto *w = qobject_cast<OBSFrameRatePropertyWidget *>(control);
	if (!w)
		return false;
	const QVariant modeData = w->modeSelect->currentData();
	if (!modeData.canConvert<frame_rate_tag>())
		return false;
	const frame_rate_tag tag = modeData.value<frame_rate_tag>();
	// Marks the widget as updating until the function leaves by any path. The Apply methods move
	// controls on the other page, and the row's handlers ignore those signals while the mark is
	// set.
	struct InUpdate {
		OBSFrameRatePropertyWidget *w;
		explicit InUpdate(OBSFrameRatePropertyWidget *w_) : w(w_) { w->inUpdate = true; }
		~InUpdate() { w->inUpdate = false; }
	} guard(w);

	// Creates an entry under this name when the user has none, so the lookup that follows has an
	// item to write into.
	if (!obs_data_has_user_value(settings, name))
		obs_data_set_obj(settings, name, nullptr);
	obs_data_item_t *item = obs_data_item_byname(settings, name);
	// Holds a reference to the pointer, not a copy, because the setters may replace the item. The
	// release must go to whichever item is current at the end.
	struct ItemRelease {
		obs_data_item_t *&item;
		~ItemRelease() { obs_data_item_release(&item); }
	} release{item};
	const char *option = nullptr;
	const std::optional<media_frames_per_second> valid = stored_rate(item, &option);

	switch (tag.kind) {
	case frame_rate_tag::Simple:
		if (!w->ApplySimpleRate(item, valid))
			return false;
		break;
	case frame_rate_tag::Rational:
		if (!w->ApplyRationalRate(item, valid))
			return false;
		break;
	// A named option is stored as its name with the rate 0/0, so a rate left from another mode
	// does not remain beside it.
	case frame_rate_tag::Option:
		if (tag.name && option && strcmp(tag.name, option) == 0)
			return false;
		obs_data_item_set_frames_per_second(&item, media_frames_per_second{0, 0}, tag.name);
		break;
	default:
		return false;
	}
	w->RefreshRateLabels();
	return true;
}

// Builds the row from the stored rate and the property's ranges, then connects it. The signals are
// connected last, so filling the controls does not write to the settings.
void OBSPropertiesView::AddFrameRateRow(obs_property_t *property, bool &warning, QFormLayout *layout, QLabel **label)
{
	const char *name = obs_property_name(property);
	obs_data_item_t *item = obs_data_item_byname(settings, name);
	const char *option = nullptr;
	const std::optional<media_frames_per_second> current = stored_rate(item, &option);

	frame_rate_ranges_t ranges;
	const size_t count = obs_property_frame_rate_fps_ranges_count(property);
	for (size_t i = 0; i < count; ++i)
		ranges.emplace_back(obs_property_frame_rate_fps_range_min(property, i),
				    obs_property_frame_rate_fps_range_max(property, i));

	OBSFrameRatePropertyWidget *w = BuildFrameRateWidget(property, warning, option, current, ranges);
	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, w);
	const QString toolTip = QString::fromUtf8(obs_property_long_description(property));
	w->setToolTip(toolTip);
	// The name, the settings and the row label must be in place before RefreshRateLabels runs
	// below, since it reads the rate through the first two and marks the third.
	w->settingName = name;
	w->settings = settings;
	const bool enabled = obs_property_enabled(property);
	for (QWidget *control : std::initializer_list<QWidget *>{w->modeSelect, w->simpleRates, w->fpsRange,
								 w->numeratorBox, w->denominatorBox})
		control->setEnabled(enabled);

	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	w->rowLabel = *label;
	AddRowSpacing(OBS_PROPERTY_FRAME_RATE, layout);
	if (layout)
		layout->addRow(*label, w);
	w->RefreshRateLabels();
	w->modeDisplay->setToolTip(toolTip);
	w->modeSelect->setToolTip(toolTip);

	WidgetInfo *row = info.get();
	connect(w->modeSelect, qOverload<int>(&QComboBox::currentIndexChanged), row, [w, row](int index) {
		// The page follows the mode even during an update. Options start at index 3, after the
		// separator, and are all capped to page 2, the empty one.
		w->modeDisplay->setCurrentIndex(std::min(index, w->modeDisplay->count() - 1));
		if (w->inUpdate)
			return;
		w->RefreshRateLabels();
		row->ControlChanged();
	});
	connect(w->simpleRates, qOverload<int>(&QComboBox::currentIndexChanged), row, [w, row] {
		if (!w->inUpdate)
			row->ControlChanged();
	});
	// Choosing a range stores nothing. It only refreshes the limits shown beside the spin boxes.
	connect(w->fpsRange, qOverload<int>(&QComboBox::currentIndexChanged), row, [w] {
		if (!w->inUpdate)
			w->RefreshRateLabels();
	});
	for (SpinBoxIgnoreScroll *box : {w->numeratorBox, w->denominatorBox})
		connect(box, qOverload<int>(&QSpinBox::valueChanged), row, [w, row] {
			if (!w->inUpdate)
				row->ControlChanged();
		});
	// Released only now because option points into the item and was needed while the widget was
	// built.
	obs_data_item_release(&item);
	NoteFocus(property, w->modeSelect);
}
