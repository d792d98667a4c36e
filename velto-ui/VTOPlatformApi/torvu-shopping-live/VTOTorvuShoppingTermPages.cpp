/*
 * Supplies the building blocks of the shopping dialogs: gaps, title, subtitle, foot, web page and
 * window frame. The functions that take a layout append to its end, so the order of the caller's
 * calls is the order on screen. Labels and buttons get the given form as parent, while gaps and
 * rows belong to the layout they are added to. addPage and closePage form a pair around the life
 * of a page's browser.
 */
#include "VTOTorvuShoppingTermPages.h"

#include <libwebview/browser.h>
#include <libwidgetkit/VTODialogView.h>

#include <QBoxLayout>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace shopping_terms {

namespace {

// The service's pages are light; this keeps them in the dialog's colours.
constexpr const char *k_page_css =
	"body * {font-family: system-ui, Malgun Gothic, Dotum, Gulim, sans-serif, -apple-system, "
	"BlinkMacSystemFont !important; font-size: 14px !important; background-color: #1e1e1e !important; "
	"font-weight: 400 !important; color: #bababa !important; line-height: 20px !important; "
	"-webkit-font-smoothing: antialiased !important;} ::-webkit-scrollbar-track-piece {border-radius: 0} "
	"::-webkit-scrollbar {width: 10px;height: 6px;background-color: #272727} "
	"::-webkit-scrollbar-thumb:vertical {width: 6px;height: 50px;border: 2px solid #272727;"
	"background-color: #444;border-radius: 5px}";

} // namespace

// The spacer comes without an owner, so the caller must add it to a layout, which then deletes it.
// Its 20 px height is a minimum, so a row that holds one is at least that high.
QSpacerItem *fixedWidth(int width)
{
	return new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QSpacerItem *fixedHeight(int height)
{
	return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// One of these at the end of a row pushes the contents to the other side; one at each end centres
// them, as in addFoot.
QSpacerItem *expandingWidth()
{
	return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem *expandingHeight()
{
	return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QLabel *addTitle(QWidget *form, QVBoxLayout *layout, const QString &text)
{
	auto *title = new QLabel(form);
	title->setObjectName(QStringLiteral("topTitleLabel"));
	title->setFixedHeight(30);
	title->setAlignment(Qt::AlignCenter);
	title->setText(text);
	layout->addWidget(title);
	layout->addItem(fixedHeight(8));
	return title;
}

// The side gaps limit the text width: in a form 720 px wide the label gets 720 - 78 - 77 = 565 px
// and wraps beyond that.
QLabel *addSubTitle(QWidget *form, QVBoxLayout *layout, const QString &text)
{
	auto *row = new QHBoxLayout();
	row->setObjectName(QStringLiteral("horizontalLayout_3"));
	row->setSpacing(0);
	row->addItem(fixedWidth(78));
	auto *subTitle = new QLabel(form);
	subTitle->setObjectName(QStringLiteral("topSubTitleLabel"));
	subTitle->setAlignment(Qt::AlignCenter);
	subTitle->setWordWrap(true);
	subTitle->setText(text);
	row->addWidget(subTitle);
	row->addItem(fixedWidth(77));
	// The row was made without a parent; from here on layout owns it.
	layout->addLayout(row);
	return subTitle;
}

QLabel *lineLabel(QWidget *parent, const char *name)
{
	auto *label = new QLabel(parent);
	label->setObjectName(QLatin1String(name));
	label->setFixedHeight(1);
	return label;
}

// The name does more than identify the button: the dialogs' connectSlotsByName uses it to find
// on_closeButton_clicked and on_confirmButton_clicked, so renaming a button without its slot
// leaves it without effect.
QPushButton *footButton(QWidget *form, const char *name, const QString &text)
{
	auto *button = new QPushButton(form);
	button->setObjectName(QLatin1String(name));
	button->setFlat(true);
	button->setFixedSize(175, 40);
	button->setText(text);
	return button;
}

QLabel *addFoot(QWidget *form, QVBoxLayout *layout, std::initializer_list<QPushButton *> buttons)
{
	QLabel *line = lineLabel(form, "lineView");
	layout->addWidget(line);
	layout->addItem(fixedHeight(19));
	auto *row = new QHBoxLayout();
	row->setObjectName(QStringLiteral("horizontalLayout_2"));
	// The spacing parts the buttons: two of them take 175 + 10 + 175 = 360 px, in the order given.
	row->setSpacing(10);
	row->addItem(expandingWidth());
	for (QPushButton *button : buttons)
		row->addWidget(button);
	row->addItem(expandingWidth());
	layout->addLayout(row);
	return line;
}

QWidget *addPage(QWidget *holder, QBoxLayout *layout, const QString &url)
{
	vto::browser::Params params;
	params.url = url;
	params.parent = holder;
	params.backgroundColor = QColor(17, 17, 17, 255);
	// The rules marked !important in this sheet win over the page's own rules that lack the mark.
	params.css = QLatin1String(k_page_css);
	params.showAtLoadEnded = true;
	// A null result is passed on and nothing is added, so the holder stays empty and the dialog
	// can still be shown.
	QWidget *page = vto::browser::newBrowserWidget(params);
	if (page)
		layout->addWidget(page);
	return page;
}

void closePage(QWidget *page)
{
	// Ends the browser only; the widget is not deleted here and stays in its holder. A widget
	// without a browser is left alone.
	if (vto::browser::IBrowser *browser = vto::browser::browserOf(page))
		browser->close();
}

void setFixedFrame(VTODialogView *dialog, int width, int height)
{
	dialog->initSize(width, height);
	dialog->setResizeEnabled(false);
	dialog->setHasCaption(false);
	// With no caption to grab, the content itself has to serve for dragging the dialog.
	dialog->setMoveInContent(true);
	dialog->setHasHLine(true);
	dialog->setHasMinButton(false);
	dialog->setHasCloseButton(false);
}

} // namespace shopping_terms
