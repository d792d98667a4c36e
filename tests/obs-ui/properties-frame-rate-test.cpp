// The frame-rate row: what it shows for a stored value against a device's
// range, and what its controls store.

#include "properties-view-fixture.hpp"
#include "properties-view-frame-rate.hpp"

#include "slider-ignore-scroll.hpp"

#include <libwidgetkit/VTOComboBox.h>

#include <QLabel>
#include <QStackedWidget>

#include <optional>

namespace obsui_test {
namespace {

struct Stored {
	std::optional<media_frames_per_second> rate;
	const char *option = nullptr;
};

class FrameRateTest : public obsui_test::ViewTest {
protected:
	OBSFrameRatePropertyWidget *rowFor(const Stored &stored, media_frames_per_second max = {60, 1},
					   bool options = false)
	{
		OBSDataAutoRelease initial = obs_data_create();
		if (stored.rate || stored.option)
			obs_data_set_frames_per_second(
				initial, "fps", stored.rate.value_or(media_frames_per_second{0, 0}), stored.option);
		viewOf(
			[max, options] {
				obs_properties_t *props = obs_properties_create();
				obs_property_t *p = obs_properties_add_frame_rate(props, "fps", "Rate");
				obs_property_frame_rate_fps_range_add(p, {1, 1}, max);
				if (options) {
					obs_property_frame_rate_option_add(p, "match", "Match output");
					obs_property_frame_rate_option_add(p, "other", "Other");
				}
				return props;
			},
			"vto_props_test_source", initial);
		return view->Container()->findChild<OBSFrameRatePropertyWidget *>();
	}
	bool warned(OBSFrameRatePropertyWidget *w)
	{
		return w->rowLabel && w->rowLabel->styleSheet().contains("#C34151");
	}
	QStringList simpleTexts(OBSFrameRatePropertyWidget *w)
	{
		QStringList texts;
		for (int i = 0; i < w->simpleRates->count(); ++i)
			texts << w->simpleRates->itemText(i);
		return texts;
	}
	std::optional<media_frames_per_second> storedRate(const char **option = nullptr)
	{
		media_frames_per_second rate{};
		const char *name = nullptr;
		obs_data_item_t *item = obs_data_item_byname(settings(), "fps");
		const bool has = obs_data_item_get_frames_per_second(item, &rate, &name);
		obs_data_item_release(&item);
		if (option)
			*option = name;
		if (!has)
			return std::nullopt;
		return rate;
	}
};

TEST_F(FrameRateTest, TheStoredValueChoosesThePageAndTheWarning)
{
	struct Case {
		const char *what;
		Stored stored;
		bool options;
		int page;
		bool warning;
		const char *simpleCurrent;
		const char *rateText; // null: the rate labels are hidden
	};
	const Case cases[] = {
		{"a common rate", {media_frames_per_second{30000, 1001}}, false, 0, false, "29.97", "FPS: 29.97"},
		{"inside the range", {media_frames_per_second{45, 1}}, false, 1, false, "", "FPS: 45"},
		{"outside the range", {media_frames_per_second{200, 1}}, false, 1, true, "", "FPS: 200"},
		{"nothing stored", {}, false, 0, true, "", nullptr},
		{"an option", {std::nullopt, "match"}, true, 2, false, "", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		OBSFrameRatePropertyWidget *w = rowFor(c.stored, {60, 1}, c.options);
		ASSERT_NE(w, nullptr);
		EXPECT_EQ(w->modeDisplay->currentIndex(), c.page);
		EXPECT_EQ(warned(w), c.warning);
		EXPECT_EQ(w->simpleRates->currentText(), c.simpleCurrent);
		EXPECT_EQ(w->rateLabel->isHidden(), c.rateText == nullptr);
		if (c.rateText) {
			EXPECT_TRUE(w->rateLabel->text().startsWith(c.rateText)) << w->rateLabel->text().toStdString();
		}
		if (c.page < 2)
			EXPECT_EQ(w->modeSelect->currentIndex(), c.page);
		else
			EXPECT_EQ(w->modeSelect->currentText(), "Match output");
		EXPECT_EQ(changes, 0);
	}
}

TEST_F(FrameRateTest, TheSimpleListHoldsTheCommonRatesInTheRangeAndItsBounds)
{
	OBSFrameRatePropertyWidget *w = rowFor({media_frames_per_second{30000, 1001}});
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(simpleTexts(w),
		  (QStringList{"", "60", "59.94", "50", "48", "30", "29.97", "25", "24", "23.976", "1"}));

	// 45/1 sits inside: the range is chosen, the boxes show it.
	w = rowFor({media_frames_per_second{45, 1}});
	EXPECT_EQ(w->fpsRange->currentIndex(), 0);
	EXPECT_EQ(w->numeratorBox->value(), 45);
	EXPECT_EQ(w->denominatorBox->value(), 1);

	// 200/1: the interval label too, with its no-break space.
	w = rowFor({media_frames_per_second{200, 1}});
	EXPECT_EQ(w->intervalLabel->text(), QString::fromUtf8("Frame Interval: 5\u00a0ms"));
	EXPECT_EQ(w->rowLabel->objectName(), "formLabel");
	w->RefreshRateLabels();
	EXPECT_EQ(w->rowLabel->objectName(), "errorLabel");
}

TEST_F(FrameRateTest, ACommonRateJustPastTheMaximumIsListedAtTheMaximum)
{
	// 59.99999 fps: 60 lies within the tolerance of this bound.
	const media_frames_per_second max{5999999, 100000};
	OBSFrameRatePropertyWidget *w = rowFor({}, max);
	ASSERT_NE(w, nullptr);
	const int index = w->simpleRates->findText("60");
	ASSERT_GT(index, 0);
	const auto rate = w->simpleRates->itemData(index).value<media_frames_per_second>();
	EXPECT_EQ(rate.numerator, max.numerator);
	EXPECT_EQ(rate.denominator, max.denominator);
}

TEST_F(FrameRateTest, ControlsStoreNewValuesOnlyAndARangeChoiceStoresNothing)
{
	OBSFrameRatePropertyWidget *w = rowFor({media_frames_per_second{30000, 1001}}, {60, 1}, true);
	ASSERT_NE(w, nullptr);
	// A simple rate.
	w->simpleRates->setCurrentIndex(w->simpleRates->findText("25"));
	auto rate = storedRate();
	ASSERT_TRUE(rate);
	EXPECT_EQ(rate->numerator, 25u);
	EXPECT_EQ(rate->denominator, 1u);
	EXPECT_EQ(changes, 1);
	// The rational page follows without a change of its own.
	EXPECT_EQ(w->numeratorBox->value(), 25);
	EXPECT_EQ(changes, 1);

	// The rational page: a denominator of 0 is stored as it is.
	w->modeSelect->setCurrentIndex(1);
	EXPECT_EQ(w->modeDisplay->currentIndex(), 1);
	EXPECT_EQ(changes, 1); // the same rate: nothing new
	w->denominatorBox->setValue(0);
	// libobs reads no rate back from a zero denominator: the object holds it.
	OBSDataAutoRelease raw = obs_data_get_obj(settings(), "fps");
	EXPECT_EQ(obs_data_get_int(raw, "numerator"), 25);
	EXPECT_EQ(obs_data_get_int(raw, "denominator"), 0);
	EXPECT_TRUE(obs_data_has_user_value(raw, "denominator"));
	EXPECT_EQ(changes, 2);

	// A range choice only shows its bounds.
	w->fpsRange->setCurrentIndex(-1);
	w->fpsRange->setCurrentIndex(0);
	EXPECT_EQ(changes, 2);
	EXPECT_FALSE(w->maxRateLabel->isHidden());
	EXPECT_EQ(w->maxRateLabel->text(), "Max FPS: 60/1");

	// An option below the separator shows the empty page and stores the option.
	w->modeSelect->setCurrentIndex(w->modeSelect->findText("Other"));
	EXPECT_EQ(w->modeDisplay->currentIndex(), 2);
	const char *option = nullptr;
	storedRate(&option);
	EXPECT_STREQ(option, "other");
	EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace obsui_test
