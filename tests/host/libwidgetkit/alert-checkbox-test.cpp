// The check-box form of the information alert answered through the sink.

#include <libwidgetkit/VTOAlertView.h>

#include <host-api/alert-sink.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

namespace {

class WidgetKitAlertCheckBox : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	// The handler outlives the test body while its lambda holds references to locals there, so it
	// has to go before the next case.
	void TearDown() override { vto::alerts::clearHandler(); }
};

TEST_F(WidgetKitAlertCheckBox, TheRequestNamesTheBoxAndTheAnswerSetsIt)
{
	// Each opening state is paired with each answer, so a result that merely echoes the opening
	// state fails: {true, false} must come back false.
	const struct {
		bool opensChecked;
		bool ticked;
	} cases[] = {{false, true}, {false, false}, {true, false}, {true, true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "opens " << c.opensChecked << " ticked " << c.ticked);
		vto::alerts::AlertRequest seen;
		vto::alerts::setHandler([&seen, &c](const vto::alerts::AlertRequest &request) {
			seen = request;
			return vto::alerts::AlertAnswer{int(QDialogButtonBox::Ok), c.ticked};
		});
		const VTOAlertView::Result result =
			VTOAlertView::information(nullptr, QStringLiteral("Docks"), QStringLiteral("Closed."),
						  QStringLiteral("Do not show again"), c.opensChecked);
		EXPECT_EQ(seen.kind, QStringLiteral("information"));
		EXPECT_EQ(seen.checkBoxText, QStringLiteral("Do not show again"));
		EXPECT_EQ(seen.checkBoxChecked, c.opensChecked);
		EXPECT_EQ(result.button, QDialogButtonBox::Ok);
		EXPECT_EQ(result.checkBoxChecked, c.ticked);
	}
}

TEST_F(WidgetKitAlertCheckBox, AButtonOnlyAnswerKeepsTheBoxAsItOpened)
{
	// This handler returns a bare button number and says nothing of the box, so the opening state
	// has to come back, true as well as false.
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
	for (const bool opensChecked : {false, true}) {
		const VTOAlertView::Result result = VTOAlertView::information(
			nullptr, QStringLiteral("Tip"), QStringLiteral("Text"), QStringLiteral("Box"), opensChecked);
		EXPECT_EQ(result.checkBoxChecked, opensChecked);
	}
}

TEST_F(WidgetKitAlertCheckBox, AlertsWithoutABoxSendNoBoxText)
{
	vto::alerts::AlertRequest seen;
	// A text set beforehand shows that the handler ran: only a request with an empty text can wipe
	// it.
	seen.checkBoxText = QStringLiteral("stale");
	vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
		seen = request;
		// The tick has nowhere to go here, as this form of the call returns just a button.
		return vto::alerts::AlertAnswer{int(QDialogButtonBox::Ok), true};
	});
	EXPECT_EQ(VTOAlertView::information(nullptr, QStringLiteral("Tip"), QStringLiteral("Text")),
		  QDialogButtonBox::Ok);
	EXPECT_TRUE(seen.checkBoxText.isEmpty());
	EXPECT_FALSE(seen.checkBoxChecked);
}

} // namespace
