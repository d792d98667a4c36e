/*
 * Builds a fixed-size dialog by hand and fills its middle with a browser on the local licence
 * file. setupUi makes the widgets and leaves verticalLayout_2 empty; the constructor then gets the
 * path from VTOSyncServerManager and puts the browser into that layout. Confirm accepts the
 * dialog, while the close callback hides the window and closes the page.
 */
#include "VTOOpenSourceView.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "locale.hpp"

#include <libwebview/browser.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

void Ui::VTOOpenSourceView::setupUi(QWidget *content)
{
	// The widgets are children of content and the rows are nested in its layout, so Qt frees them
	// with content; the struct only points at them.
	auto *layout = new QVBoxLayout(content);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	auto fixedGap = [&](int height) {
		layout->addItem(new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed));
	};
	auto row = [&](const char *name) {
		auto *made = new QHBoxLayout();
		made->setObjectName(QString::fromUtf8(name));
		layout->addLayout(made);
		return made;
	};
	auto fixedSide = [](QHBoxLayout *target, int width) {
		target->addItem(new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	};

	fixedGap(40);
	QHBoxLayout *title = row("horizontalLayout");
	fixedSide(title, 20);
	topTitleLabel = new QLabel(content);
	topTitleLabel->setObjectName(QStringLiteral("topTitleLabel"));
	topTitleLabel->setFixedHeight(30);
	topTitleLabel->setAlignment(Qt::AlignCenter);
	topTitleLabel->setText(lookup_text("Basic.MainMenu.Help.OpenSourceLicense"));
	title->addWidget(topTitleLabel);
	fixedSide(title, 20);

	fixedGap(30);
	QHBoxLayout *page = row("horizontalLayout_2");
	fixedSide(page, 25);
	cefBackView = new QWidget(content);
	cefBackView->setObjectName(QStringLiteral("cefBackView"));
	// The fixed heights and this minimum add up to 40 + 30 + 30 + 248 + 30 + 1 + 19 + 40 = 438,
	// which has to fit the dialog's 458. Growing them by more than 20 in total calls for a taller
	// dialog.
	cefBackView->setMinimumHeight(248);
	cefBackView->setAttribute(Qt::WA_StyledBackground, true);
	verticalLayout_2 = new QVBoxLayout(cefBackView);
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	verticalLayout_2->setSpacing(0);
	verticalLayout_2->setContentsMargins(0, 0, 0, 0);
	page->addWidget(cefBackView);
	fixedSide(page, 25);

	fixedGap(30);
	QHBoxLayout *line = row("horizontalLayout_3");
	line->setSpacing(0);
	lineView = new QLabel(content);
	lineView->setObjectName(QStringLiteral("lineView"));
	lineView->setFixedHeight(1);
	line->addWidget(lineView);

	fixedGap(19);
	QHBoxLayout *buttons = row("horizontalLayout_4");
	// Equal expanding spacers on both sides keep the button centred.
	buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	confirmButton = new QPushButton(content);
	confirmButton->setObjectName(QStringLiteral("confirmButton"));
	confirmButton->setFlat(true);
	confirmButton->setFixedSize(175, 40);
	confirmButton->setText(lookup_text("Confirm"));
	buttons->addWidget(confirmButton);
	buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	// Takes up whatever height is left, so the rows above keep theirs.
	layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

VTOOpenSourceView::VTOOpenSourceView(QWidget *parent)
	: VTODialogView(parent), ui(std::make_unique<Ui::VTOOpenSourceView>())
{
	vto_add_css(this, {QStringLiteral("VTOOpenSourceView")});
	setObjectName(QStringLiteral("VTOOpenSourceView"));
	ui->setupUi(content());
	setWindowTitle(lookup_text("VTOOpenSourceView"));
	setHasHLine(true);
	setHasMinButton(false);
	setHasCloseButton(false);
	setHasCaption(false);
	setMoveInContent(true);
	setResizeEnabled(false);
	resize(720, 458);
	setFixedSize(720, 458);

	const QString path = VTOSyncServerManager::instance()->getOpenSourceLicense();
	vto::browser::Params params;
	// An empty path stays an empty URL; any other becomes a file URL.
	params.url = path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
	params.parent = ui->cefBackView;
	// 17 is hexadecimal 11, so this is the same colour as in the css below. Change both together,
	// or the area and the page show two shades.
	params.backgroundColor = QColor(17, 17, 17, 255);
	params.css = QStringLiteral("html, body { background-color: #111111; }");
	params.showAtLoadEnded = true;
	// No page (the policy holds none) leaves the dark area empty.
	browser = vto::browser::newBrowserWidget(params);
	// The browser can be null, so both this step and the close callback check it first.
	if (browser)
		ui->verticalLayout_2->addWidget(browser);

	// Connected by hand. The slot's name also fits connectSlotsByName, so adding that call as well
	// would run it twice per click.
	connect(ui->confirmButton, &QPushButton::clicked, this, &VTOOpenSourceView::on_confirmButton_clicked);
	// The window is hidden first, so the page is not seen closing. The QPointer turns null if the
	// browser widget was deleted before, and browserOf is then skipped.
	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		if (vto::browser::IBrowser *page = browser ? vto::browser::browserOf(browser) : nullptr)
			page->close();
		return true;
	});
}

VTOOpenSourceView::~VTOOpenSourceView() = default;

void VTOOpenSourceView::on_confirmButton_clicked()
{
	accept();
}
