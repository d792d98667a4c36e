// The colour dialog as an object: its signals as the user chooses, a test's
// player in place of the user, and the real modal run.

#include <libwidgetkit/VTOColorDialogView.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class WidgetKitColorDialog : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	void TearDown() override { VTOColorDialogView::setPlayerForTests(nullptr); }

	// The closing signals of the dialog, in order, with the colours they
	// carry, and the last colour it showed (Qt may pass through a step or
	// two on the way to a colour set with its alpha).
	void watch(VTOColorDialogView *dialog)
	{
		QObject::connect(dialog, &QColorDialog::currentColorChanged,
				 [this](const QColor &c) { lastCurrent = c.name(QColor::HexArgb).toStdString(); });
		QObject::connect(dialog, &QColorDialog::colorSelected, [this](const QColor &c) {
			heard.push_back("selected " + c.name(QColor::HexArgb).toStdString());
		});
		QObject::connect(dialog, &QDialog::rejected, [this] { heard.push_back("rejected"); });
	}

	std::vector<std::string> heard;
	std::string lastCurrent;
};

TEST_F(WidgetKitColorDialog, PlayerStandsInForTheUser)
{
	struct Case {
		const char *name;
		VTOColorDialogView::Player play;
		int result;
		std::vector<std::string> heard;
	};
	const QColor blue(0, 0, 0xff, 0x80);
	const std::vector<Case> cases = {
		{"accepts",
		 [&](VTOColorDialogView *d) {
			 d->setCurrentColor(blue);
			 d->accept();
		 },
		 QDialog::Accepted,
		 {"selected #800000ff"}},
		{"rejects",
		 [&](VTOColorDialogView *d) {
			 d->setCurrentColor(blue);
			 d->reject();
		 },
		 QDialog::Rejected,
		 {"rejected"}},
		{"leaves it open",
		 [&](VTOColorDialogView *d) { d->setCurrentColor(blue); },
		 QDialog::Rejected,
		 {"rejected"}},
	};
	for (const Case &c : cases) {
		heard.clear();
		lastCurrent.clear();
		VTOColorDialogView::setPlayerForTests(c.play);
		QPointer<VTOColorDialogView> dialog = new VTOColorDialogView;
		dialog->setOption(QColorDialog::ShowAlphaChannel);
		dialog->setAttribute(Qt::WA_DeleteOnClose);
		dialog->setCurrentColor(Qt::red);
		watch(dialog);
		EXPECT_EQ(dialog->exec(), c.result) << c.name;
		EXPECT_EQ(heard, c.heard) << c.name;
		EXPECT_EQ(lastCurrent, "#800000ff") << c.name;
		EXPECT_TRUE(dialog.isNull()) << c.name << ": deleted on return";
	}
}

TEST_F(WidgetKitColorDialog, KeptDialogCanBeAskedAgain)
{
	VTOColorDialogView::setPlayerForTests([](VTOColorDialogView *d) { d->accept(); });
	VTOColorDialogView dialog;
	dialog.setCurrentColor(Qt::green);
	watch(&dialog);
	EXPECT_EQ(dialog.exec(), QDialog::Accepted);
	EXPECT_EQ(dialog.exec(), QDialog::Accepted);
	EXPECT_EQ(heard, (std::vector<std::string>{"selected #ff00ff00", "selected #ff00ff00"}));
	EXPECT_EQ(dialog.selectedColor(), QColor(Qt::green));
}

TEST_F(WidgetKitColorDialog, WithoutAPlayerTheDialogRunsModally)
{
	QPointer<VTOColorDialogView> dialog = new VTOColorDialogView;
	dialog->setAttribute(Qt::WA_DeleteOnClose);
	dialog->setOption(QColorDialog::DontUseNativeDialog);
	watch(dialog);
	bool wasModal = false;
	QTimer user;
	user.setInterval(10);
	QObject::connect(&user, &QTimer::timeout, [&] {
		if (!dialog || !dialog->isVisible())
			return;
		user.stop();
		wasModal = QApplication::activeModalWidget() == dialog;
		dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
		dialog->accept();
	});
	user.start();
	// A dialog that never came up is closed rather than waited for.
	QTimer::singleShot(20s, dialog, [&] {
		if (dialog)
			dialog->reject();
	});
	EXPECT_EQ(dialog->exec(), QDialog::Accepted);
	EXPECT_TRUE(wasModal);
	EXPECT_EQ(heard, std::vector<std::string>{"selected #ff102030"});
	EXPECT_EQ(lastCurrent, "#ff102030");
	EXPECT_TRUE(dialog.isNull());
}

} // namespace
