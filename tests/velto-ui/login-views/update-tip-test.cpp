// The update tip: its buttons with and without a forced update, skipping a
// version, and the switch to the download page. Without release notes
// (those are in page-views-test.cpp).

#include "login-views-fixture.hpp"

#include "frontend-api/VTOUpdateView.h"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/VTOUpdateTipView.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

namespace {

using login_views_test::LoginViewsTest;

// Checks what the update tip offers for optional and forced updates and what its buttons do
// besides closing it: skipping stores the version in update.ini and leads the main window to its
// login page, updating leads it to the download page. The cases that need the main window fetch
// the shared instance into window before the tip runs, and TearDown deletes it so that it does not
// outlive its case. Presses are queued with a timer, because exec() blocks until the tip is
// closed. The last case compares the tip's rows with those of the studio's dialog.
class UpdateTipView : public LoginViewsTest {
protected:
	void TearDown() override
	{
		// The window goes before the base class takes the environment down. Cases that never fetch
		// it leave the pointer null, and deleting null does nothing.
		delete window;
		LoginViewsTest::TearDown();
	}

	// Read as any INI reader would, not through the login module.
	QVariant skippedVersion() const
	{
		QSettings file(configRoot() + "/VeltoCast/updates/update.ini", QSettings::IniFormat);
		// A missing key gives an invalid QVariant, which is how a case can tell that nothing was
		// skipped.
		return file.value("UpdateMessageInfo/UpdateNextVersionInfo");
	}
	static QPushButton *button(const VTOUpdateTipView &view, const char *name)
	{
		return view.findChild<QPushButton *>(QLatin1String(name));
	}
	static QString topText(const VTOUpdateTipView &view)
	{
		return view.findChild<QLabel *>("updateTopDescription")->text();
	}
	static int bottomIndex(const VTOUpdateTipView &view, const char *name)
	{
		// indexOf() gives -1 for a widget that is not in the row, so the result tells membership
		// as well as order.
		return view.findChild<QHBoxLayout *>("horizontalBottomLayout")->indexOf(button(view, name));
	}

	// Becomes null by itself when the window is destroyed elsewhere, so TearDown cannot delete it
	// a second time.
	QPointer<VTOLoginMainView> window;
};

TEST_F(UpdateTipView, OptionalUpdateOffersSkipAndUpdate)
{
	VTOUpdateTipView view;
	view.setUpdateInfo(false, QString(), "4.5.0.700");
	view.show();
	EXPECT_FALSE(view.isForced());
	EXPECT_EQ(view.version(), "4.5.0.700");
	// No address, no page: the middle stays empty.
	EXPECT_EQ(view.releaseNotesPage(), nullptr);
	EXPECT_TRUE(view.findChild<QWidget *>("middleView")->findChildren<QWidget *>().isEmpty());
	EXPECT_EQ(topText(view), "Update.Toptip.Advise.Text");
	EXPECT_TRUE(button(view, "nextUpdateBtn")->isVisible());
	EXPECT_TRUE(button(view, "nowUpdateBtn")->isVisible());
	EXPECT_EQ(button(view, "nextUpdateBtn")->text(), "Update.Bottom.Next.Button.Text");
	EXPECT_EQ(button(view, "nowUpdateBtn")->text(), "Update.Bottom.Force.Button.Text");
	EXPECT_LT(bottomIndex(view, "nextUpdateBtn"), bottomIndex(view, "nowUpdateBtn"));
	// Needed beside the comparison above, which would also hold for a skip button missing from the
	// row: -1 is less than any index.
	EXPECT_GE(bottomIndex(view, "nextUpdateBtn"), 0);
	EXPECT_EQ(view.property("type").toString(), "Win");
	EXPECT_FALSE(view.isResizeEnabled());
	EXPECT_EQ(view.size(), QSize(720, 544));
}

TEST_F(UpdateTipView, ForcedUpdateOffersOnlyTheUpdate)
{
	VTOUpdateTipView view;
	view.setUpdateInfo(true, QString(), "5.0.0.1");
	view.show();
	EXPECT_TRUE(view.isForced());
	EXPECT_FALSE(button(view, "nextUpdateBtn")->isVisible());
	// The button is out of the row altogether, not just hidden in it.
	EXPECT_EQ(bottomIndex(view, "nextUpdateBtn"), -1);
	EXPECT_TRUE(button(view, "nowUpdateBtn")->isVisible());
	EXPECT_EQ(button(view, "nowUpdateBtn")->text(), "update.bottom.single.force.button.text");
	EXPECT_EQ(topText(view), "Update.Toptip.Force.Text");
}

TEST_F(UpdateTipView, SkippingWritesTheVersionBeforeTheLoginPageShows)
{
	window = VTOLoginMainView::instance();
	auto *pages = window->findChild<QStackedWidget *>("stackedWidget");
	ASSERT_NE(pages, nullptr);
	// Starts invalid and so reads as an empty string: if the page never changed, or changed before
	// the version was written, the comparison below would fail.
	QVariant writtenWhenShown;
	int changes = 0;
	// The slot runs during the page switch and reads the file at that moment. A version written
	// only after the switch would pass the later check of skippedVersion() but leave
	// writtenWhenShown empty.
	QObject::connect(pages, &QStackedWidget::currentChanged, pages, [&] {
		++changes;
		writtenWhenShown = skippedVersion();
	});

	VTOUpdateTipView view;
	view.setUpdateInfo(false, QString(), "4.5.0.700");
	QTimer::singleShot(0, &view, [&] { button(view, "nextUpdateBtn")->click(); });
	// Skipping ends with 1 just as updating does, so the result does not tell the two apart; the
	// window type does.
	EXPECT_EQ(view.exec(), 1);
	// Exactly one switch: the login page is reached directly and not by way of another page.
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(writtenWhenShown.toString(), "4.5.0.700");
	EXPECT_EQ(skippedVersion().toString(), "4.5.0.700");
	EXPECT_EQ(window->windowType(), VTOLoginMainView::k_login);
	EXPECT_EQ(stepModule(" VTOUpdateTipView NextUpdate Button"), "main/update");
}

TEST_F(UpdateTipView, UpdatingNowSwitchesToTheDownloadPage)
{
	window = VTOLoginMainView::instance();
	VTOUpdateTipView view;
	view.setUpdateInfo(true, QString(), "5.0.0.1");
	QTimer::singleShot(0, &view, [&] { button(view, "nowUpdateBtn")->click(); });
	EXPECT_EQ(view.exec(), 1);
	EXPECT_EQ(window->windowType(), VTOLoginMainView::k_installer_download);
	EXPECT_FALSE(skippedVersion().isValid()); // nothing skipped
	EXPECT_EQ(stepModule(" VTOUpdateTipView NowUpdate Button"), "main/update");
}

// The studio's update dialog and the login's tip show the same advice, line
// and button rows: names the style sheet picks, sizes and order.
TEST_F(UpdateTipView, TheStudiosUpdateDialogHasTheTipsRows)
{
	// Turns each row into one line of text, with a widget as its name and minimum width x height
	// and a spacer as "gap", so a mismatch can be read in the failure message. A row that is not
	// found becomes "no <name>" and is not dereferenced.
	const auto rows = [](const QWidget &view) {
		QStringList out;
		for (const char *name : {"horizontaToplLayout", "horizontalLayout_2", "horizontalBottomLayout"}) {
			const auto *row = view.findChild<QHBoxLayout *>(QLatin1String(name));
			if (!row) {
				out << QStringLiteral("no %1").arg(QLatin1String(name));
				continue;
			}
			QString line = QLatin1String(name) + QLatin1Char(':');
			for (int i = 0; i < row->count(); ++i) {
				if (QWidget *widget = row->itemAt(i)->widget())
					line += QStringLiteral(" %1 %2x%3")
							.arg(widget->objectName())
							.arg(widget->minimumWidth())
							.arg(widget->minimumHeight());
				else if (row->itemAt(i)->spacerItem())
					line += QStringLiteral(" gap");
			}
			out << line;
		}
		return out;
	};
	VTOUpdateTipView tip;
	VTOUpdateView studio(false, QString());
	// 0x60 means no minimum width and a minimum height of 60.
	const QStringList expected{
		"horizontaToplLayout: updateTopDescription 0x60",
		"horizontalLayout_2: lineView 0x1",
		"horizontalBottomLayout: gap nextUpdateBtn 170x40 nowUpdateBtn 170x40 gap",
	};
	// Both dialogs are compared with this one list and not with each other, so a change made to
	// both alike is still noticed.
	EXPECT_EQ(rows(tip), expected);
	EXPECT_EQ(rows(studio), expected);
}

} // namespace
