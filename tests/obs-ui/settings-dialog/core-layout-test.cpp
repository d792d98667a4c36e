// The layout pass over the pages: one label-column width a page, the widest
// label's but at most 180 pixels, and the Video page's sized to its frame
// rate choice too.

#include "settings-dialog-fixture.hpp"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

#include <libwidgetkit/VTOCheckBox.h>

#include <harness/test-env.h>
#include <harness/window-check.h>
#include <shipped-texts.hpp>

#include <QDialogButtonBox>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTranslator>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace core_layout_test {

using settings_dialog_test::SettingsDialogTest;

std::vector<QLabel *> layout_column_labels(QWidget *page)
{
	std::vector<QLabel *> labels;
	for (QFormLayout *form : page->findChildren<QFormLayout *>())
		for (int row = 0; row < form->rowCount(); ++row)
			if (QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole))
				if (auto *label = qobject_cast<QLabel *>(item->widget()))
					labels.push_back(label);
	return labels;
}

int layout_widest(const std::vector<QLabel *> &labels)
{
	int widest = 0;
	for (QLabel *label : labels)
		widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()));
	return widest;
}

// Pixels between a box's indicator and its text, as its style lays them out.
int indicator_gap(QCheckBox *box)
{
	QStyleOptionButton option;
	option.initFrom(box);
	option.text = box->text();
	const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
	const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
	return contents.left() - indicator.right() - 1;
}

class SettingsLayoutTest : public SettingsDialogTest {
protected:
	void TearDown() override
	{
		if (texts)
			QCoreApplication::removeTranslator(&*texts);
		SettingsDialogTest::TearDown();
	}

	// The dialog with the shipped English texts, shown on the Output page;
	// null (with the failure recorded) where it cannot be.
	auto openOutputPageInEnglish() -> decltype(makeDialog())
	{
		texts.emplace();
		if (texts->isEmpty() || !QCoreApplication::installTranslator(&*texts)) {
			ADD_FAILURE() << "no shipped texts";
			return nullptr;
		}
		auto dialog = makeDialog();
		dialog->form()->listWidget->setCurrentRow(OBSBasicSettings::OutputRow);
		dialog->show();
		if (!QTest::qWaitForWindowExposed(dialog.get())) {
			ADD_FAILURE() << "the dialog was never exposed";
			return nullptr;
		}
		return dialog;
	}

	// At each scroll position, every row of the scrolled part that `band`
	// cuts (giving where it shows, or an empty rectangle where it is not
	// cut) shows one flat ground there. Answers how many cut rows were seen.
	template<typename Dialog>
	int expectCutRowsFlat(const Dialog &dialog, QScrollArea *area, const std::vector<int> &values,
			      const std::function<QRect(const QRect &)> &band)
	{
		int cutSeen = 0;
		for (int value : values) {
			area->verticalScrollBar()->setValue(value);
			QCoreApplication::processEvents();
			QCoreApplication::processEvents();
			const QImage image = dialog->grab().toImage();
			for (QWidget *part : area->widget()->findChildren<QWidget *>()) {
				// Rows, not the boxes that hold them.
				if (!part->isVisible() || qobject_cast<QGroupBox *>(part) || part->height() > 80)
					continue;
				const QRect shown = band(QRect(part->mapTo(dialog.get(), QPoint(0, 0)), part->size()));
				if (shown.isEmpty())
					continue;
				++cutSeen;
				EXPECT_TRUE(vto::test::isOneFlatColour(image, shown, 6))
					<< "at " << value << ": " << part->metaObject()->className() << " "
					<< part->objectName().toStdString() << " shows " << shown.height()
					<< " rows of pixels";
			}
		}
		return cutSeen;
	}

	// Loaded only by the cases that read the shipped texts.
	std::optional<vto::test::ShippedTexts> texts;
};

TEST_F(SettingsLayoutTest, LabelColumnsTakeTheWidestLabelUpTo180)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	for (QWidget *page : {ui->outputPage, ui->audioPage}) {
		SCOPED_TRACE(page->objectName().toStdString());
		const std::vector<QLabel *> labels = layout_column_labels(page);
		ASSERT_FALSE(labels.empty());
		const int width = std::min(layout_widest(labels), 180);
		for (QLabel *label : labels) {
			EXPECT_EQ(label->styleSheet(), QStringLiteral("min-width:%1px;").arg(width))
				<< label->objectName().toStdString();
			EXPECT_TRUE(label->wordWrap());
		}
	}

	// A label past 180 pixels wraps at 180; its page's others follow.
	const std::vector<QLabel *> audio = layout_column_labels(ui->audioPage);
	audio.front()->setText(QString(80, QChar('W')));
	dialog->alignFormLabels(ui->audioPage);
	for (QLabel *label : audio) {
		EXPECT_EQ(label->styleSheet(), QStringLiteral("min-width:180px;")) << label->objectName().toStdString();
		EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
	}

	// The rows of the Advanced page that stand in boxes of their own count too.
	for (QLabel *label : {ui->label_7, ui->label_57, ui->bindToIPLabel})
		EXPECT_TRUE(label->styleSheet().startsWith(QStringLiteral("min-width:")))
			<< label->objectName().toStdString();

	const std::vector<QLabel *> video = layout_column_labels(ui->videoPage);
	ASSERT_FALSE(video.empty());
	const int videoWidth = std::max(layout_widest(video),
					ui->fpsType->fontMetrics().horizontalAdvance(ui->fpsType->currentText()));
	for (QLabel *label : video)
		EXPECT_EQ(label->styleSheet(), QStringLiteral("min-width:%1px;").arg(videoWidth))
			<< label->objectName().toStdString();
	EXPECT_EQ(ui->fpsType->minimumWidth(), videoWidth);
}

TEST_F(SettingsLayoutTest, TrackBoxesStandFivePixelsFromTheirIndicators)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	for (QWidget *tracks : {ui->recTracks, ui->simpleRecTracks, static_cast<QWidget *>(ui->widget_10)}) {
		const QList<VTOCheckBox *> boxes = tracks->findChildren<VTOCheckBox *>();
		ASSERT_EQ(boxes.size(), 6) << tracks->objectName().toStdString();
		for (VTOCheckBox *box : boxes)
			EXPECT_EQ(indicator_gap(box), 5) << box->objectName().toStdString();
	}
	// Only the track boxes: the others keep the style's own spacing.
	EXPECT_NE(indicator_gap(ui->openStatsOnStartup), 5);
}

} // namespace core_layout_test

namespace core_layout_test {

// The frame's Reset stands beside OK, Cancel and Apply as one of their kind.
TEST_F(SettingsLayoutTest, TheResetButtonLooksLikeTheButtonsBesideIt)
{
	auto dialog = makeDialog();
	dialog->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
	auto *reset = dialog->findChild<QPushButton *>("resetButton");
	ASSERT_NE(reset, nullptr);
	QPushButton *cancel = dialog->form()->buttonBox->button(QDialogButtonBox::Cancel);
	ASSERT_NE(cancel, nullptr);
	EXPECT_EQ(reset->height(), cancel->height());
	EXPECT_EQ(QFontInfo(reset->font()).pixelSize(), QFontInfo(cancel->font()).pixelSize());
	EXPECT_EQ(reset->font().bold(), cancel->font().bold());
	EXPECT_EQ(reset->grab().toImage().pixelColor(4, reset->height() / 2),
		  cancel->grab().toImage().pixelColor(4, cancel->height() / 2));
	vto::test::WindowCheckOptions options;
	options.keys = false; // the fixture loads no texts
	EXPECT_EQ(vto::test::checkWindow(reset->parentWidget(), options), QStringList());
}

} // namespace core_layout_test

namespace core_layout_test {

// The first column of area where a pixel stands out from the area's first
// one: where the text drawn there begins.
int first_ink_column(const QImage &image, const QRect &area)
{
	const QColor ground = image.pixelColor(area.topLeft());
	for (int x = area.left(); x <= area.right(); ++x)
		for (int y = area.top(); y <= area.bottom(); ++y) {
			const QColor pixel = image.pixelColor(x, y);
			if (std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green()) +
				    std::abs(pixel.blue() - ground.blue()) >
			    90)
				return x;
		}
	return -1;
}

// The video bit rate's label stands in a box of its own in its row; with the
// shipped English texts its text still begins where its neighbours' do.
TEST_F(SettingsLayoutTest, TheVideoBitRateLabelStartsWhereTheOtherStreamingLabelsDo)
{
	auto dialog = openOutputPageInEnglish();
	ASSERT_TRUE(dialog);
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui->simpleOutputVBitrateLabel->isVisible(); },
					 std::chrono::seconds(5)));
	ASSERT_EQ(ui->simpleOutputVBitrateLabel->text(), QStringLiteral("Video bit rate"));

	std::vector<QLabel *> neighbours;
	for (int row = 0; row < ui->simpleStreamingLayout->rowCount(); ++row)
		if (QLayoutItem *item = ui->simpleStreamingLayout->itemAt(row, QFormLayout::LabelRole))
			if (auto *label = qobject_cast<QLabel *>(item->widget()); label && label->isVisible())
				neighbours.push_back(label);
	ASSERT_GE(neighbours.size(), 2u);

	const QImage image = dialog->grab().toImage();
	auto inkAt = [&](QLabel *label) {
		return first_ink_column(image, QRect(label->mapTo(dialog.get(), QPoint(0, 0)), label->size()));
	};
	const int videoBitRate = inkAt(ui->simpleOutputVBitrateLabel);
	ASSERT_GE(videoBitRate, 0);
	for (QLabel *label : neighbours) {
		SCOPED_TRACE(label->text().toStdString());
		// Capitals differ by a pixel or two in where their ink begins.
		EXPECT_NEAR(inkAt(label), videoBitRate, 2);
	}
}

} // namespace core_layout_test

namespace core_layout_test {

// A page's spin boxes and line edits stand in rows beside its drop-downs
// and buttons: one height.
TEST_F(SettingsLayoutTest, SpinBoxesAndLineEditsAreAsTallAsTheDropDownsBesideThem)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
	for (QWidget *page : {ui->outputPage, ui->advancedPage}) {
		ui->settingsPages->setCurrentWidget(page);
		SCOPED_TRACE(page->objectName().toStdString());
		ASSERT_TRUE(vto::test::waitUntil([&] { return page->isVisible(); }, std::chrono::seconds(5)));
		QCoreApplication::processEvents();
		int combo = 0;
		for (QComboBox *box : page->findChildren<QComboBox *>())
			if (box->isVisible())
				combo = box->height();
		ASSERT_GT(combo, 0);
		int spins = 0;
		for (QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>()) {
			if (!spin->isVisible())
				continue;
			++spins;
			EXPECT_EQ(spin->height(), combo) << spin->objectName().toStdString();
		}
		EXPECT_GT(spins, 0);
		for (QLineEdit *edit : page->findChildren<QLineEdit *>())
			// A spin box's own edit lies inside its frame.
			if (edit->isVisible() && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget())) {
				EXPECT_EQ(edit->height(), combo) << edit->objectName().toStdString();
			}
	}
	// The path beside its Browse button.
	ui->settingsPages->setCurrentWidget(ui->outputPage);
	EXPECT_EQ(ui->simpleOutputPath->height(), ui->simpleOutputBrowse->height());
}

// Scrolled under the Output page's fixed rows, no row shows cut at the top
// of the scrolled part: where a cut row would be, one flat ground shows.
TEST_F(SettingsLayoutTest, ScrolledSimpleOutputRowsShowNoSliverUnderTheFixedRows)
{
	auto dialog = openOutputPageInEnglish();
	ASSERT_TRUE(dialog);
	Ui::OBSBasicSettings *ui = dialog->form();
	QScrollArea *area = ui->simpleOutScroll;
	ASSERT_TRUE(vto::test::waitUntil([&] { return area->isVisible(); }, std::chrono::seconds(5)));
	QScrollBar *bar = area->verticalScrollBar();
	ASSERT_GT(bar->maximum(), 0) << "nothing to scroll";

	const QPoint viewportAt = area->viewport()->mapTo(dialog.get(), QPoint(0, 0));
	// Every place the top edge can come to within a few rows, a wheel step's first.
	QWheelEvent wheel(QPointF(20, 20), area->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
			  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
	QCoreApplication::sendEvent(area->viewport(), &wheel);
	ASSERT_GT(bar->value(), 0) << "the wheel did not scroll";
	std::vector<int> values{bar->value()};
	for (int value = 3; value < std::min(bar->maximum(), 200); value += 7)
		values.push_back(value);
	// Cut by the scrolled part's top edge: what shows of it below the edge.
	const int cutSeen = expectCutRowsFlat(dialog, area, values, [&](const QRect &at) {
		if (at.top() >= viewportAt.y() || at.bottom() < viewportAt.y())
			return QRect();
		return QRect(at.left(), viewportAt.y(), at.width(), at.bottom() + 1 - viewportAt.y());
	});
	EXPECT_GT(cutSeen, 0) << "no place cut a row";
}

// The notice bar under the Output page stands right under the scrolled part:
// a row cut there shows no top edge above the bar, one flat ground instead,
// until it has come in whole.
TEST_F(SettingsLayoutTest, ScrolledSimpleOutputRowsShowNoEdgeAboveTheNoticeBar)
{
	auto dialog = openOutputPageInEnglish();
	ASSERT_TRUE(dialog);
	Ui::OBSBasicSettings *ui = dialog->form();
	QScrollArea *area = ui->simpleOutScroll;
	ASSERT_TRUE(vto::test::waitUntil([&] { return area->isVisible(); }, std::chrono::seconds(5)));
	// Recording at the stream's quality, as a new profile does: it cannot pause.
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui->alertMessageFrame->isVisible(); }, std::chrono::seconds(5)))
		<< "no notice under the page";
	QCoreApplication::processEvents();
	QScrollBar *bar = area->verticalScrollBar();
	ASSERT_GT(bar->maximum(), 0) << "nothing to scroll";
	const int barTop = ui->alertMessageFrame->mapTo(dialog.get(), QPoint(0, 0)).y();
	const int viewportTop = area->viewport()->mapTo(dialog.get(), QPoint(0, 0)).y();
	const int edge = viewportTop + area->viewport()->height();
	ASSERT_LE(edge, barTop) << "the scrolled part runs under the bar";
	ASSERT_LE(barTop - edge, 2) << "the bar stands apart from the scrolled part";

	std::vector<int> values;
	for (int value = 0; value <= std::min(bar->maximum(), 200); value += 5)
		values.push_back(value);
	// Cut by the scrolled part's bottom edge: what shows of it above the bar.
	const int cutSeen = expectCutRowsFlat(dialog, area, values, [&](const QRect &at) {
		if (at.top() >= edge || at.bottom() < edge || at.top() < viewportTop)
			return QRect();
		return QRect(at.left(), at.top(), at.width(), edge - at.top());
	});
	EXPECT_GT(cutSeen, 0) << "no place cut a row";
}

} // namespace core_layout_test
