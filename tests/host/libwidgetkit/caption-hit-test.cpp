// Which presses a frameless window's caption takes: widgets it sees through,
// the children they keep, and the studio's scroll bar.

#include <libwidgetkit/VTOCommonScrollBar.h>
#include <libwidgetkit/VTOTransparentForMouseEvents.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

class CaptionHitTest : public testing::Test {
protected:
	// Qt needs an application object before a widget is constructed, so this runs ahead of each
	// case body.
	void SetUp() override { vto::test::app(); }
};

TEST_F(CaptionHitTest, TransparentWidgetsPassPressesOnExceptToTheChildrenTheyKeep)
{
	QWidget top;
	auto *bar = new VTOTransparentForMouseEvents<QFrame>(&top);
	// The property holds object names, so a child is kept only when its objectName is in the list;
	// the name set on the button below must match this string.
	bar->setProperty("excludeSpecChildren", QStringList{QStringLiteral("close")});
	auto *close = new QPushButton(bar);
	close->setObjectName(QStringLiteral("close"));
	// It has no name of its own: the press is kept because an ancestor is named.
	auto *inClose = new QLabel(close);
	auto *plain = new QLabel(bar);
	plain->setObjectName(QStringLiteral("plain"));
	auto *label = new VTOTransparentForMouseEvents<QLabel>(bar);
	// A plain string here, not a list: "All" keeps children that have no name, as inLabel has
	// none.
	label->setProperty("excludeChildren", QStringLiteral("All"));
	auto *inLabel = new QLabel(label);
	// Qt makes its siblings native as well; that changes nothing.
	auto *native = new QWidget(bar);
	native->setAttribute(Qt::WA_NativeWindow);
	// An opaque plain widget between the top and a transparent one.
	auto *opaque = new QWidget(&top);
	// The parent is an ordinary widget, yet the press is expected to pass: what counts is the
	// transparency of the widget that was hit.
	auto *transparentInOpaque = new VTOTransparentForMouseEvents<QFrame>(opaque);
	QWidget other;
	// A press can only pass to the window it belongs to, so this one is refused for top.
	auto *elsewhere = new QLabel(&other);

	struct Case {
		const char *name;
		const QWidget *hit;
		bool passes;
	};
	const Case cases[] = {
		{"no widget under the press", nullptr, true},
		{"the window itself", &top, true},
		{"the transparent bar", bar, true},
		{"a child the bar does not name", plain, true},
		{"the child it names", close, false},
		{"a widget inside the named child", inClose, false},
		{"a transparent label", label, true},
		{"a child of a label that keeps all of them", inLabel, false},
		{"a native child the bar does not name", native, true},
		{"a transparent widget inside an opaque one", transparentInOpaque, true},
		{"another window's widget", elsewhere, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(vto::ui::passesMouseToToplevel(c.hit, &top), c.passes);
	}
	EXPECT_TRUE(vto::ui::isMouseTransparent(bar));
	EXPECT_FALSE(vto::ui::isMouseTransparent(opaque));
}

TEST_F(CaptionHitTest, TheScrollBarTellsItsSheetWhenThePointerIsOverIt)
{
	VTOCommonScrollBar bar;
	EXPECT_EQ(bar.objectName(), QStringLiteral("VTOCommonScrollBar"));
	EXPECT_EQ(bar.orientation(), Qt::Vertical);
	EXPECT_FALSE(bar.property("hover").toBool());

	// sendEvent delivers at once, so the property can be read on the next line without showing the
	// bar or moving a real pointer.
	QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
	QApplication::sendEvent(&bar, &enter);
	EXPECT_TRUE(bar.property("hover").toBool());
	QEvent leave(QEvent::Leave);
	QApplication::sendEvent(&bar, &leave);
	EXPECT_FALSE(bar.property("hover").toBool());
}

TEST_F(CaptionHitTest, AClippingScrollAreaGivesItsViewportAWindowOfItsOwn)
{
	QWidget top;
	auto *area = new QScrollArea(&top);
	vto_scroll_area_clips_to_bounds(area);
	// A null area must be accepted and simply ignored.
	vto_scroll_area_clips_to_bounds(nullptr);
	top.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return top.isVisible(); }, std::chrono::seconds(5)));

	// internalWinId() gives 0 for a widget with no native window and, unlike winId(), does not
	// create one, so the check cannot bring about what it tests.
	EXPECT_NE(area->viewport()->internalWinId(), 0u);
}

} // namespace
