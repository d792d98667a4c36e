/*
 * Checks how style sheets are looked up by name, scaled and joined to a widget or the application,
 * and how SVG files become pixmaps. The scaling test is a table of text in, factor, text out, and
 * needs no application. The others work on real widgets in the harness's application and read back
 * the resulting sheet, palette or pixels. The colour checks rest on a badge sheet that shows a
 * label green while its state property is idle and red while it is live.
 */
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class WidgetKitStyle : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

struct ScaleCase {
	const char *css;
	double scale;
	const char *expected;
};

TEST(WidgetKitHdpiScaling, OnlyMarkedPixelSizesAreScaled)
{
	// The marker belongs to the size right before it: of 4px 6px with one marker at 2.0 only the 6
	// doubles. 5 at 1.5 is 7.5 and becomes 8; 1 at 0.25 would round to 0 and is kept at 1. A
	// marker with inner spaces counts too and comes out without them.
	const ScaleCase cases[] = {
		{"font-size: 14px /*hdpi*/;", 1.0, "font-size: 14px /*hdpi*/;"},
		{"font-size: 14px /*hdpi*/;", 1.5, "font-size: 21px /*hdpi*/;"},
		// Half away from zero.
		{"margin: 5px/*hdpi*/;", 1.5, "margin: 8px/*hdpi*/;"},
		{"margin: -5px /*hdpi*/;", 1.5, "margin: -8px /*hdpi*/;"},
		{"width: 2.5px /*hdpi*/;", 2.0, "width: 5px /*hdpi*/;"},
		// A non-zero size never vanishes; zero stays zero.
		{"border: 1px /*hdpi*/ solid;", 0.25, "border: 1px /*hdpi*/ solid;"},
		{"border: 0px /*hdpi*/;", 2.0, "border: 0px /*hdpi*/;"},
		// Unmarked sizes, and sizes marked elsewhere on the line, stay.
		{"padding: 30px; font-size: 20px /*hdpi*/;", 2.0, "padding: 30px; font-size: 40px /*hdpi*/;"},
		{"padding: 4px 6px /*hdpi*/;", 2.0, "padding: 4px 12px /*hdpi*/;"},
		{"/*hdpi*/ width: 10px;", 2.0, "/*hdpi*/ width: 10px;"},
		{"height: 10px /* hdpi */;", 2.0, "height: 20px /*hdpi*/;"},
	};
	for (const ScaleCase &c : cases) {
		EXPECT_EQ(vto_scale_hdpi_css(QString::fromLatin1(c.css), c.scale), QString::fromLatin1(c.expected))
			<< c.css << " x" << c.scale;
	}
}

TEST_F(WidgetKitStyle, AddCssAppendsNamedSheetsAfterTheWidgetsOwn)
{
	QWidget widget;
	widget.setStyleSheet(QStringLiteral("QWidget { color: blue; }"));

	// The unknown name stands between two real ones, so the badge sheet arrives only if a name
	// that is not found does not end the work.
	vto_add_css(&widget, {QStringLiteral("WidgetKitPanel"), QStringLiteral("NoSuchSheet"),
			      QStringLiteral("WidgetKitBadge")});

	const QString sheet = widget.styleSheet();
	EXPECT_TRUE(sheet.startsWith(QStringLiteral("QWidget { color: blue; }")));
	// indexOf gives -1 for text that is not there, so the two comparisons check presence as well
	// as order.
	const qsizetype panel = sheet.indexOf(QStringLiteral("QLabel#caption"));
	const qsizetype badge = sheet.indexOf(QStringLiteral("QLabel[state=\"live\"]"));
	EXPECT_GT(panel, 0);
	EXPECT_GT(badge, panel);
	// The offscreen screen has 96 dpi: no scaling.
	EXPECT_DOUBLE_EQ(vto_css_scale_factor(&widget), 1.0);
	EXPECT_TRUE(sheet.contains(QStringLiteral("font-size: 14px /*hdpi*/;")));
}

TEST_F(WidgetKitStyle, SetCssReplacesAndMissingSheetsAddNothing)
{
	QWidget widget;
	widget.setStyleSheet(QStringLiteral("QWidget { color: blue; }"));
	vto_add_css(&widget, {QStringLiteral("NoSuchSheet")});
	EXPECT_EQ(widget.styleSheet(), QStringLiteral("QWidget { color: blue; }"));

	vto_set_css(&widget, {QStringLiteral("WidgetKitBadge")});
	EXPECT_FALSE(widget.styleSheet().contains(QStringLiteral("color: blue")));
	EXPECT_TRUE(widget.styleSheet().contains(QStringLiteral("QLabel[state=\"idle\"]")));
	EXPECT_TRUE(vto_load_css(QStringLiteral("NoSuchSheet")).isEmpty());
}

TEST_F(WidgetKitStyle, GlobalCssGoesToTheApplication)
{
	// The application's sheet outlives this test, so it is emptied before the call and again after
	// the check.
	qApp->setStyleSheet(QString());
	vto_add_global_css({QStringLiteral("WidgetKitBadge")});
	EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QLabel[state=\"live\"]")));
	qApp->setStyleSheet(QString());
}

TEST_F(WidgetKitStyle, FlushStyleReevaluatesPropertySelectors)
{
	QWidget window;
	vto_add_css(&window, {QStringLiteral("WidgetKitBadge")});
	auto *layout = new QVBoxLayout(&window);
	auto *outer = new QWidget(&window);
	layout->addWidget(outer);
	auto *inner = new QLabel(QStringLiteral("LIVE"), outer);
	inner->setProperty("state", QStringLiteral("idle"));
	window.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return inner->isVisible(); }, std::chrono::seconds(5)));
	EXPECT_EQ(inner->palette().color(QPalette::WindowText), QColor(0, 255, 0));

	// Without a re-polish Qt keeps the colour of the old property value.
	inner->setProperty("state", QStringLiteral("live"));
	// The label is two levels below the window. Depth 1 stops at the outer widget, so the label
	// keeps its old green; -1 sets no limit and reaches it.
	vto_flush_style_recursive(&window, 1);
	EXPECT_EQ(inner->palette().color(QPalette::WindowText), QColor(0, 255, 0));
	vto_flush_style_recursive(&window, -1);
	EXPECT_EQ(inner->palette().color(QPalette::WindowText), QColor(255, 0, 0));

	// Sets the property and re-polishes in one call, so no separate flush is needed.
	vto_flush_style(inner, "state", QStringLiteral("idle"));
	EXPECT_EQ(inner->property("state").toString(), QStringLiteral("idle"));
	EXPECT_EQ(inner->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST_F(WidgetKitStyle, SvgIsPaintedAtTheAskedSizeAndBadFilesGiveNothing)
{
	const QString dir = vto::test::makeTempDir(QStringLiteral("svg"));
	const QString good = dir + QStringLiteral("/square.svg");
	ASSERT_TRUE(vto::test::writeFile(
		good, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
		      "<rect width='10' height='10' fill='#00ff00'/></svg>"));
	const QString bad = dir + QStringLiteral("/broken.svg");
	ASSERT_TRUE(vto::test::writeFile(bad, "not an svg"));

	const QPixmap pixmap = vto_shared_paint_svg(good, QSize(24, 16));
	ASSERT_FALSE(pixmap.isNull());
	EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(24, 16));
	EXPECT_EQ(pixmap.toImage().pixelColor(12, 8), QColor(0, 255, 0));
	// Equal cache keys mean that both pixmaps share the same data: the second call did not paint
	// again.
	EXPECT_EQ(vto_shared_paint_svg(good, QSize(24, 16)).cacheKey(), pixmap.cacheKey());

	EXPECT_TRUE(vto_shared_paint_svg(bad, QSize(24, 16)).isNull());
	EXPECT_TRUE(vto_shared_paint_svg(dir + QStringLiteral("/missing.svg"), QSize(24, 16)).isNull());
	// A default QSize is -1 by -1, which is invalid, and gives a null pixmap even for a good file.
	EXPECT_TRUE(vto_shared_paint_svg(good, QSize()).isNull());
}

} // namespace
