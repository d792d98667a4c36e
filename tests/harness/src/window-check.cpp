/*
 * Walks the visible descendants of a window and returns one line of text per finding: raw text
 * keys, words wider than their control, pictures of one flat colour, and controls that overlap.
 * checkWindow drives it all: shownRect gives the part of a widget its parents leave visible,
 * shownTexts feeds looksLikeTextKey, and clipped compares text width with room. Labels and buttons
 * outside overlays are gathered during that walk and compared in pairs once it ends. The checks
 * read the widgets and change none of them.
 */
#include "harness/window-check.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocumentFragment>

#include <vector>

namespace vto::test {
namespace {

// Findings name a widget by class, object name and text, such as QPushButton#save "Save"; an empty
// part is left out and the text stops after 60 characters.
QString describe(const QWidget *widget)
{
	QString text;
	if (auto *label = qobject_cast<const QLabel *>(widget))
		text = label->text();
	else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
		text = button->text();
	QString name = QString::fromLatin1(widget->metaObject()->className());
	if (!widget->objectName().isEmpty())
		name += QLatin1Char('#') + widget->objectName();
	if (!text.isEmpty())
		name += QStringLiteral(" \"") + text.left(60) + QLatin1Char('"');
	return name;
}

// Tags would hide a key from looksLikeTextKey: "<b>Basic.Save</b>" fails its pattern, while the
// plain "Basic.Save" matches.
QString plainText(const QString &text)
{
	if (Qt::mightBeRichText(text))
		return QTextDocumentFragment::fromHtml(text).toPlainText();
	return text;
}

// Starts at the parent, so a widget is not its own ancestor.
bool isAncestor(const QWidget *ancestor, const QWidget *widget)
{
	for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
		if (p == ancestor)
			return true;
	return false;
}

// Starts at the widget itself, so a named overlay and everything inside it count.
bool isOverlay(const QWidget *widget, const WindowCheckOptions &options)
{
	for (const QWidget *w = widget; w; w = w->parentWidget())
		if (!w->objectName().isEmpty() && options.overlayNames.contains(w->objectName()))
			return true;
	return false;
}

// Labels with something to show and every button: what a user reads or clicks.
bool isControl(const QWidget *widget)
{
	if (auto *label = qobject_cast<const QLabel *>(widget))
		return !label->text().isEmpty() || !label->pixmap().isNull();
	return qobject_cast<const QAbstractButton *>(widget) != nullptr;
}

int longestLine(const QFontMetrics &metrics, const QString &text)
{
	int widest = 0;
	// horizontalAdvance measures a string as a single line, so each line is measured alone and the
	// widest decides. Empty text gives 0.
	for (const QString &line : text.split(QLatin1Char('\n')))
		widest = std::max(widest, metrics.horizontalAdvance(line));
	return widest;
}

// The room a control gives its words against what they take, or nothing.
QString clipped(QWidget *widget, const QRect &shown)
{
	if (auto *label = qobject_cast<QLabel *>(widget)) {
		// Wrapped labels can break their lines, and the raw source of rich text would count its
		// tags as width.
		if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
			return {};
		const int need = longestLine(label->fontMetrics(), label->text());
		// With contents 100 wide, a margin of 4 and no indent the room is 92; if the parents leave
		// only 80 visible, it is 80. A negative indent, QLabel's default, counts as 0.
		const int room =
			std::min(label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent()),
				 shown.width());
		// One pixel of slack absorbs rounding: with room for 80, text of 81 passes and 82 is
		// reported.
		if (need > room + 1)
			return QStringLiteral("%1 shows %2 of its %3 pixels of text")
				.arg(describe(label))
				.arg(room)
				.arg(need);
		return {};
	}
	auto *button = qobject_cast<QAbstractButton *>(widget);
	// A name a sheet paints in no colour is no text for the user.
	if (!button || button->text().isEmpty() || button->palette().color(QPalette::ButtonText).alpha() == 0)
		return {};
	QString text = button->text();
	// Drops the mnemonic marks but keeps one ampersand of a doubled pair: "Save && E&xit" is
	// measured as "Save & Exit".
	text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
	QStyleOptionButton option;
	// The style works out the contents rectangle from this option, so it needs the button's state,
	// size, text and icon.
	option.initFrom(button);
	option.text = text;
	option.icon = button->icon();
	option.iconSize = button->iconSize();
	QRect contents;
	int need = longestLine(button->fontMetrics(), text);
	// Each kind has its own sub-element, since a check box or radio button loses room to its
	// indicator. Other button kinds are not measured.
	if (qobject_cast<QCheckBox *>(button))
		contents = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
	else if (qobject_cast<QRadioButton *>(button))
		contents = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
	else if (qobject_cast<QPushButton *>(button)) {
		contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
		// The icon shares the contents rectangle with the text: text of 50 with an icon 16 wide
		// needs 70.
		if (!button->icon().isNull())
			need += button->iconSize().width() + 4;
	} else
		return {};
	const int room = std::min(contents.width(), shown.width());
	if (need > room + 1)
		return QStringLiteral("%1 shows %2 of its %3 pixels of text").arg(describe(button)).arg(room).arg(need);
	return {};
}

// Collects what a widget could show, not just what is on screen: combo items count while the list
// is closed, and tooltips are added for every kind of widget. A line edit gives its placeholder,
// not what was typed.
QStringList shownTexts(QWidget *widget)
{
	QStringList texts;
	if (auto *label = qobject_cast<QLabel *>(widget))
		texts << plainText(label->text());
	else if (auto *button = qobject_cast<QAbstractButton *>(widget))
		texts << button->text().remove(QLatin1Char('&'));
	else if (auto *edit = qobject_cast<QLineEdit *>(widget))
		texts << edit->placeholderText();
	else if (auto *box = qobject_cast<QGroupBox *>(widget))
		texts << box->title();
	else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
		for (int i = 0; i < combo->count(); ++i)
			texts << combo->itemText(i);
	} else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
		for (int i = 0; i < tabs->count(); ++i)
			texts << tabs->tabText(i);
	} else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
		// Reads only the first column directly under the root index, and at most 500 rows, so a
		// huge model cannot stall the check. A view without a model adds nothing.
		if (QAbstractItemModel *model = view->model())
			for (int row = 0; row < std::min(model->rowCount(view->rootIndex()), 500); ++row)
				texts << model->index(row, 0, view->rootIndex()).data(Qt::DisplayRole).toString();
	}
	if (!widget->toolTip().isEmpty())
		texts << plainText(widget->toolTip());
	return texts;
}

} // namespace

// The window must be an ancestor of the widget, as mapTo demands. Each parent in between cuts the
// rectangle: a child 40 wide at x 90 in a parent 100 wide keeps 10. A widget scrolled out of view
// ends up empty.
QRect shownRect(const QWidget *widget, const QWidget *window)
{
	QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
	for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget())
		rect &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
	return rect & window->rect();
}

// "Basic.Settings.Save" is a key by its three parts and "Basic.Save" by its capital, while
// "foo.bar" is not. "example.com" and "Photo.PNG" are ruled out by their endings, whatever their
// case. Text with inner spaces or a part that starts with a digit fails the pattern.
bool looksLikeTextKey(const QString &text)
{
	static const QRegularExpression dotted(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
	static const QStringList endings = {QStringLiteral("com"), QStringLiteral("org"), QStringLiteral("net"),
					    QStringLiteral("tv"),  QStringLiteral("io"),  QStringLiteral("png"),
					    QStringLiteral("jpg"), QStringLiteral("svg"), QStringLiteral("gif"),
					    QStringLiteral("mp4"), QStringLiteral("flv"), QStringLiteral("mkv"),
					    QStringLiteral("mov"), QStringLiteral("ini"), QStringLiteral("json"),
					    QStringLiteral("txt"), QStringLiteral("log"), QStringLiteral("local")};
	const QString trimmed = text.trimmed();
	if (!dotted.match(trimmed).hasMatch())
		return false;
	const QStringList parts = trimmed.split(QLatin1Char('.'));
	if (endings.contains(parts.last().toLower()))
		return false;
	if (parts.size() >= 3)
		return true;
	// The pattern leaves no part empty, so at(0) is valid.
	for (const QString &part : parts)
		if (part.at(0).isUpper())
			return true;
	return false;
}

// Every pixel is compared with the first one, not with its neighbour, so a slow gradient still
// counts as change. With a tolerance of 2 and a first red of 100, reds from 98 to 102 pass. An
// area outside the image counts as flat.
bool isOneFlatColour(const QImage &image, const QRect &area, int tolerance)
{
	// In this format a pixel is one QRgb, which the cast of the scan lines below relies on.
	const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
	const QRect rect = area & argb.rect();
	if (rect.isEmpty())
		return true;
	const QRgb first = argb.pixel(rect.topLeft());
	for (int y = rect.top(); y <= rect.bottom(); ++y) {
		const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
		for (int x = rect.left(); x <= rect.right(); ++x) {
			const QRgb p = line[x];
			if (std::abs(qRed(p) - qRed(first)) > tolerance ||
			    std::abs(qGreen(p) - qGreen(first)) > tolerance ||
			    std::abs(qBlue(p) - qBlue(first)) > tolerance ||
			    std::abs(qAlpha(p) - qAlpha(first)) > tolerance)
				return false;
		}
	}
	return true;
}

QStringList checkWindow(QWidget *window, const WindowCheckOptions &options)
{
	QStringList findings;
	struct Shown {
		QWidget *widget;
		QRect rect;
	};
	std::vector<Shown> controls;
	for (QWidget *widget : window->findChildren<QWidget *>()) {
		// Child dialogs are windows of their own and are left out. isVisibleTo asks whether the
		// widget would show if the window did, so the window itself may be hidden.
		if (widget->window() != window->window() || !widget->isVisibleTo(window))
			continue;
		const QRect rect = shownRect(widget, window);
		if (rect.isEmpty())
			continue;
		for (const QString &text : shownTexts(widget))
			if (options.keys && looksLikeTextKey(text) &&
			    !options.allowedDottedTexts.contains(text.trimmed()))
				findings << QStringLiteral("%1 shows the key \"%2\"")
						    .arg(describe(widget), text.trimmed());
		if (!isControl(widget))
			continue;
		const QString clip = clipped(widget, rect);
		if (!clip.isEmpty())
			findings << clip;
		if (options.pictures) {
			if (auto *label = qobject_cast<QLabel *>(widget); label && !label->pixmap().isNull()) {
				const QImage picture = label->pixmap().toImage();
				// Tiny pictures are exempt: 8x8 is 64 pixels and is skipped, 9x8 is 72 and is
				// checked.
				if (picture.width() * picture.height() > 64 && isOneFlatColour(picture, picture.rect()))
					findings << QStringLiteral("%1 holds a picture of one flat colour")
							    .arg(describe(label));
			}
		}
		// Overlays are meant to cover other controls, so they skip only the overlap test; their
		// texts and pictures were checked above.
		if (!isOverlay(widget, options))
			controls.push_back({widget, rect});
	}
	for (size_t i = 0; i < controls.size(); ++i)
		for (size_t j = i + 1; j < controls.size(); ++j) {
			const Shown &a = controls[i];
			const Shown &b = controls[j];
			// A control placed inside another one always shares its area.
			if (isAncestor(a.widget, b.widget) || isAncestor(b.widget, a.widget))
				continue;
			const QRect common = a.rect & b.rect;
			// Borders that touch are no overlap.
			if (common.width() > 1 && common.height() > 1)
				findings << QStringLiteral("%1 and %2 overlap by %3x%4 pixels")
						    .arg(describe(a.widget), describe(b.widget))
						    .arg(common.width())
						    .arg(common.height());
		}
	return findings;
}

} // namespace vto::test
