/*
 * Builds the widget tree of the main frame in one pass and stores the pointers that other code
 * reaches it by. setupUi works from the outside in: a border frame holds the caption, a line and
 * the body, and the body holds the centre column beside the right column. Small local helpers give
 * each frame and button its object name, which style sheets and findChild go by. The order of the
 * calls matters, because stretch factors go by item index and retranslateUi needs the buttons to
 * exist. Nothing is connected to a signal here.
 */
#include "VTOMainViewForm.h"

#include "VTOBasicStatusBar.h"
#include "VTOLogo.h"

#include <host-api/host-api.h>
#include <libwidgetkit/VTOCommonScrollBar.h>
#include <libwidgetkit/named-widget.hpp>

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Frame is either a plain QFrame or the mouse-transparent variant. The shape is NoFrame, so Qt
// draws no border and the look is left to style sheets.
template<class Frame> Frame *make_frame(QWidget *parent, const char *name, QFrame::Shadow shadow = QFrame::Raised)
{
	auto *frame = new Frame(parent);
	frame->setObjectName(QString::fromLatin1(name));
	frame->setFrameShape(QFrame::NoFrame);
	frame->setFrameShadow(shadow);
	return frame;
}

QPushButton *make_button(QWidget *parent, const char *name)
{
	auto *button = new QPushButton(parent);
	button->setObjectName(QString::fromLatin1(name));
	return button;
}

// The `controls` text is stored as it is, without translation, so it stays the same in each
// language.
QToolButton *make_caption_button(QWidget *parent, const char *name, const char *controls)
{
	auto *button = new QToolButton(parent);
	button->setObjectName(QString::fromLatin1(name));
	button->setCursor(Qt::ArrowCursor);
	button->setProperty("ui-step.controls", QString::fromLatin1(controls));
	return button;
}

// The layout takes ownership of the spacer, so nobody has to delete it.
void add_spacer(QBoxLayout *layout, int w, int h, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
	layout->addItem(new QSpacerItem(w, h, horizontal, vertical));
}

// A vertical gap that neither grows nor shrinks: add_fixed_height(right, 16) adds an item 20 wide
// and exactly 16 high. The width of 20 is a minimum, so with side margins of 1 and 1 the right
// column's layout needs at least 22.
void add_fixed_height(QBoxLayout *layout, int h)
{
	add_spacer(layout, 20, h, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

} // namespace

void VTOMainViewForm::setupUi(QFrame *frame)
{
	// A name the caller has already set is kept, since style rules may select the frame by it.
	if (frame->objectName().isEmpty())
		frame->setObjectName(QStringLiteral("VTOMainView"));
	frame->resize(925, 696);

	verticalLayout_4 = vto::ui::named_layout<QVBoxLayout>(frame, "verticalLayout_4");
	vtoMainViewBorderFrame = make_frame<VTOTransparentFrame>(frame, "vtoMainViewBorderFrame");
	mainLayout = vto::ui::named_layout<QVBoxLayout>(vtoMainViewBorderFrame, "mainLayout");

	// Caption: its buttons keep their presses, the rest drags the window.
	titleBar = make_frame<VTOTransparentFrame>(vtoMainViewBorderFrame, "titleBar");
	// These strings repeat the object names given to the caption's children below. Renaming one of
	// those widgets means changing its entry here too.
	titleBar->setProperty("excludeSpecChildren",
			      QStringList{QStringLiteral("min"), QStringLiteral("maxres"), QStringLiteral("close"),
					  QStringLiteral("menu"), QStringLiteral("logo_update")});
	titleBarLayout = vto::ui::named_layout<QHBoxLayout>(titleBar, "titleBarLayout");
	menu = make_button(titleBar, "menu");
	menu->setCursor(Qt::ArrowCursor);
	menu->setProperty("ui-step.controls", QStringLiteral("Main Frame Title Bar's Main Menu Button"));
	titleBarLayout->addWidget(menu);
	add_spacer(titleBarLayout, 13, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
	logo_update = new VTOLogo(titleBar);
	logo_update->setObjectName(QStringLiteral("logo_update"));
	titleBarLayout->addWidget(logo_update);
	devLabel = new VTOTransparentLabel(titleBar);
	devLabel->setObjectName(QStringLiteral("devLabel"));
	devLabel->setProperty("excludeChildren", QStringLiteral("All"));
	titleBarLayout->addWidget(devLabel);
	// The expanding gap takes the caption's spare width and so pushes the window buttons to the
	// right end.
	add_spacer(titleBarLayout, 40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
	// Created without a parent; addLayout below hands it to the caption's layout, which then owns
	// it. The buttons are children of titleBar from the start.
	titleButtonLayout = new QHBoxLayout();
	titleButtonLayout->setObjectName(QStringLiteral("titleButtonLayout"));
	titleButtonLayout->setSpacing(0);
	min = make_caption_button(titleBar, "min", "Main Frame Title Bar's Minimized Button");
	maxres = make_caption_button(titleBar, "maxres", "Main Frame Title Bar's Maximized Button");
	close = make_caption_button(titleBar, "close", "Main Frame Title Bar's Close Button");
	titleButtonLayout->addWidget(min);
	titleButtonLayout->addWidget(maxres);
	titleButtonLayout->addWidget(close);
	titleBarLayout->addLayout(titleButtonLayout);
	mainLayout->addWidget(titleBar);

	hline = new QWidget(vtoMainViewBorderFrame);
	hline->setObjectName(QStringLiteral("hline"));
	mainLayout->addWidget(hline);

	body = make_frame<VTOTransparentFrame>(vtoMainViewBorderFrame, "body");
	auto *bodyLayout = vto::ui::named_layout<QHBoxLayout>(body, "horizontalLayout_2");
	// Also parentless until bodyLayout adopts it. The widgets put into it are already children of
	// body.
	auto *centre = new QVBoxLayout();
	centre->setObjectName(QStringLiteral("verticalLayout_3"));
	centre->setSpacing(0);
	channelsArea = make_frame<QFrame>(body, "channelsArea");
	content = make_frame<VTOTransparentFrame>(body, "content");
	bottomArea = new VTOBasicStatusBar(body);
	centre->addWidget(channelsArea);
	centre->addWidget(content);
	centre->addWidget(bottomArea);
	// Index 1 is content, between channelsArea (0) and bottomArea (2). It alone gets the spare
	// height, so a widget inserted before it would need this index moved.
	centre->setStretch(1, 1);
	bodyLayout->addLayout(centre);

	// The right column, filled from top to bottom: the account and studio mode buttons, the fixed
	// part, the scrolling part, then the buttons that stay at the bottom.
	rightArea = make_frame<VTOTransparentFrame>(body, "rightArea", QFrame::Plain);
	auto *right = vto::ui::named_layout<QVBoxLayout>(rightArea, "verticalLayout");
	right->setContentsMargins(1, 0, 1, 0);
	add_fixed_height(right, 16);
	user = make_button(rightArea, "user");
	user->setCursor(Qt::ArrowCursor);
	user->setIconSize(QSize(34, 34));
	user->setProperty("useFor", QStringLiteral("QToolButton"));
	right->addWidget(user, 0, Qt::AlignHCenter);
	add_fixed_height(right, 16);
	studioMode = make_button(rightArea, "studioMode");
	studioMode->setCheckable(true);
	studioMode->setCursor(Qt::ArrowCursor);
	studioMode->setProperty("useFor", QStringLiteral("QToolButton"));
	right->addWidget(studioMode, 0, Qt::AlignHCenter);
	add_fixed_height(right, 18);
	// Left empty here; it only reserves the place above the scroll area for entries that must not
	// scroll away.
	verticalLayout_fixed = new QVBoxLayout();
	verticalLayout_fixed->setObjectName(QStringLiteral("verticalLayout_fixed"));
	verticalLayout_fixed->setSpacing(12);
	right->addLayout(verticalLayout_fixed);

	scrollArea = new QScrollArea(rightArea);
	scrollArea->setObjectName(QStringLiteral("scrollArea"));
	// The scroll area takes ownership of the new bar and deletes the one it replaces.
	scrollArea->setVerticalScrollBar(new VTOCommonScrollBar(Qt::Vertical, scrollArea));
	// Expanding in height, so the scroll area absorbs the column's spare room and the buttons
	// after it stay at the bottom edge.
	scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	scrollArea->setFrameShape(QFrame::NoFrame);
	// The inner widget follows the viewport's size, which makes the 68 by 364 geometry below a
	// starting value only.
	scrollArea->setWidgetResizable(true);
	side_bar_menus = new QWidget();
	side_bar_menus->setObjectName(QStringLiteral("side_bar_menus"));
	side_bar_menus->setGeometry(0, 0, 68, 364);
	side_bar_menus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	// The layout has to be in place before setWidget: Qt does not show a scroll area's widget
	// whose layout is added afterwards.
	verticalLayout_side_bar = vto::ui::named_layout<QVBoxLayout>(side_bar_menus, "verticalLayout_side_bar");
	verticalLayout_side_bar->setSpacing(20);
	verticalLayout_side_bar->setContentsMargins(0, 20, 0, 20);
	// From here on the scroll area owns side_bar_menus, which was created without a parent.
	scrollArea->setWidget(side_bar_menus);
	vto_scroll_area_clips_to_bounds(scrollArea);
	right->addWidget(scrollArea);

	label_separator_bottom = new QLabel(rightArea);
	label_separator_bottom->setObjectName(QStringLiteral("label_separator_bottom"));
	label_separator_bottom->setAlignment(Qt::AlignCenter);
	// An explicit hide outlasts the showing of the parent, so the label takes no room in the
	// column until code shows it.
	label_separator_bottom->hide();
	right->addWidget(label_separator_bottom);
	label_space = new QLabel(rightArea);
	label_space->setObjectName(QStringLiteral("label_space"));
	right->addWidget(label_space);
	discordBtn = make_button(rightArea, "discordBtn");
	discordBtn->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
	discordBtn->setCheckable(false);
	discordBtn->setAutoDefault(false);
	discordBtn->setFlat(true);
	right->addWidget(discordBtn, 0, Qt::AlignHCenter);
	add_fixed_height(right, 17);
	ResolutionBtn = make_button(rightArea, "ResolutionBtn");
	ResolutionBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	// A checkable button flips its own state on a click, before clicked() is emitted. Code that
	// ties the check mark to something else, such as an open window, has to set it again. The same
	// goes for studioMode, help and settings.
	ResolutionBtn->setCheckable(true);
	right->addWidget(ResolutionBtn, 0, Qt::AlignHCenter | Qt::AlignBottom);
	add_fixed_height(right, 17);
	help = make_button(rightArea, "help");
	help->setCheckable(true);
	help->setCursor(Qt::ArrowCursor);
	help->setProperty("useFor", QStringLiteral("QToolButton"));
	right->addWidget(help, 0, Qt::AlignHCenter | Qt::AlignBottom);
	add_fixed_height(right, 17);
	settings = make_button(rightArea, "settings");
	settings->setCheckable(true);
	settings->setCursor(Qt::ArrowCursor);
	settings->setProperty("useFor", QStringLiteral("QToolButton"));
	right->addWidget(settings, 0, Qt::AlignHCenter | Qt::AlignBottom);
	add_fixed_height(right, 20);
	bodyLayout->addWidget(rightArea);
	// Index 0 is the centre column. The right column has no stretch and keeps to the width its own
	// size limits allow.
	bodyLayout->setStretch(0, 1);

	mainLayout->addWidget(body);
	// Index 2 is body, after titleBar (0) and hline (1), so extra height goes to the body and not
	// to the caption.
	mainLayout->setStretch(2, 1);
	verticalLayout_4->addWidget(vtoMainViewBorderFrame);

	// Has to come last, as it dereferences studioMode and discordBtn.
	retranslateUi(frame);
}

// Sets texts only and creates nothing, so it can run again on the same tree after setupUi.
void VTOMainViewForm::retranslateUi(QFrame *frame)
{
	frame->setWindowTitle(QString::fromUtf8(vto_translate("Velto Cast")));
	studioMode->setToolTip(QString::fromUtf8(vto_translate("main.rightbar.studiomode.tooltip")));
	discordBtn->setToolTip(QString::fromUtf8(vto_translate("VELTO Discord")));
}
