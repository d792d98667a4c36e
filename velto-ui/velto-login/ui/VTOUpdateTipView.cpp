/*
 * Builds the update dialog in code from shared row helpers, fills it for one release and turns a
 * click into an outcome. The constructor lays out the widgets and wires the buttons by name;
 * setUpdateInfo then sets the texts, makes the release-notes browser and stores the version that
 * the skip button later writes. With the answer-only flag set, a click just ends the dialog.
 * Without it, the click first moves the login window to its next page and then accepts.
 */
#include "VTOUpdateTipView.h"

#include "frontend-api/page-dialog-parts.hpp"

#include "common/VTOWebPageOpener.h"
#include "velto-login/VTOLoginCommon.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOLoginMainView.h"

#include <libjournal/journal.h>
#include <libwebview/browser.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "main/update";

// QCoreApplication::translate gives back the key itself when no translation is found, so a missing
// entry shows up as its key on the screen.
QString update_tip_text(const char *key)
{
	return QCoreApplication::translate("VTOUpdateTipView", key);
}

} // namespace

// The widgets are children of the form and die with it; Form holds plain pointers to them and
// deletes nothing.
struct VTOUpdateTipView::Form {
	QVBoxLayout *verticalLayout = nullptr;
	QLabel *updateTopDescription = nullptr;
	QFrame *middleView = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QLabel *lineView = nullptr;
	QHBoxLayout *horizontalBottomLayout = nullptr;
	QPushButton *nextUpdateBtn = nullptr;
	QPushButton *nowUpdateBtn = nullptr;

	void setupUi(QWidget *form)
	{
		form->setObjectName(QStringLiteral("VTOUpdateTipView"));
		form->resize(720, 486);
		form->setStyleSheet(QString());
		form->setWindowTitle(QString());

		verticalLayout = new QVBoxLayout(form);
		verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
		verticalLayout->setSpacing(0);
		verticalLayout->setContentsMargins(0, 0, 0, 0);

		updateTopDescription = add_update_advice_row(form, verticalLayout, QMargins(-1, 40, -1, -1));

		verticalLayout->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed));

		auto *middleLayout = new QHBoxLayout();
		middleLayout->setObjectName(QStringLiteral("horizontalLayout"));
		middleLayout->setSpacing(0);
		middleLayout->addItem(new QSpacerItem(25, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
		middleView = new QFrame(form);
		middleView->setObjectName(QStringLiteral("middleView"));
		middleView->setFrameShape(QFrame::NoFrame);
		// At the form's first width of 720 the two 25 pixel spacers leave 720 - 50 = 670 pixels
		// for the page, at a fixed height of 304.
		middleView->setFixedHeight(304);
		verticalLayout_2 = new QVBoxLayout(middleView);
		verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
		verticalLayout_2->setContentsMargins(0, 0, 0, 0);
		middleLayout->addWidget(middleView);
		middleLayout->addItem(new QSpacerItem(25, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
		verticalLayout->addLayout(middleLayout);

		verticalLayout->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed));

		lineView = add_update_line_row(form, verticalLayout);

		verticalLayout->addItem(new QSpacerItem(20, 19, QSizePolicy::Minimum, QSizePolicy::Fixed));

		// The helper fills in both button pointers, which are null until then, so the font loop
		// can only follow it.
		horizontalBottomLayout = add_update_buttons_row(form, verticalLayout, nextUpdateBtn, nowUpdateBtn);
		for (QPushButton *button : {nextUpdateBtn, nowUpdateBtn}) {
			QFont font = button->font();
			font.setPointSize(9);
			button->setFont(font);
		}
	}
};

VTOUpdateTipView::VTOUpdateTipView(QWidget *parent) : VTODialogView(parent), ui(std::make_unique<Form>())
{
	vto_add_css(this, {QStringLiteral("VTOUpdateTipView")});
	ui->setupUi(content());
	// Qt pairs on_nextUpdateBtn_clicked and on_nowUpdateBtn_clicked with children of those object
	// names. The children must exist by now, and renaming a button or its slot on one side alone
	// cuts the click off.
	QMetaObject::connectSlotsByName(this);

	setHasHLine(false);
	setHasMinButton(false);
	setHasCloseButton(false);
	setMoveInContent(true);
	setResizeEnabled(false);
	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		if (vto::browser::IBrowser *browser = vto::browser::browserOf(m_page))
			browser->close();
		return true;
	});
}

VTOUpdateTipView::~VTOUpdateTipView() = default;

// Call it once per dialog: a second call keeps the page made by the first, and does not bring back
// a skip button that a forced update has hidden.
void VTOUpdateTipView::setUpdateInfo(bool forced, const QString &releaseNotesUrl, const QString &version)
{
	m_forced = forced;
	m_releaseNotesUrl = releaseNotesUrl;
	m_version = version;

	// Without an address the middle stays empty: no page is made at all; nor
	// for an address that is no web page.
	if (vto::isWebPage(QUrl(releaseNotesUrl, QUrl::StrictMode)) && !m_page) {
		vto::browser::Params params;
		params.url = releaseNotesUrl;
		params.css = QStringLiteral("html, body { background-color: #111111; }");
		params.showAtLoadEnded = true;
		params.parent = ui->middleView;
		m_page = vto::browser::newBrowserWidget(params);
		if (m_page)
			ui->verticalLayout_2->addWidget(m_page);
	}

	ui->updateTopDescription->setText(update_tip_text("Update.Toptip.Advise.Text"));
	ui->nextUpdateBtn->setText(update_tip_text("Update.Bottom.Next.Button.Text"));
	ui->nowUpdateBtn->setText(update_tip_text("Update.Bottom.Force.Button.Text"));
	if (forced) {
		// Taking the button out of the layout does not hide it: it still belongs to its parent and
		// would stay drawn at its last place without hide().
		ui->horizontalBottomLayout->removeWidget(ui->nextUpdateBtn);
		ui->nextUpdateBtn->hide();
		ui->updateTopDescription->setText(update_tip_text("Update.Toptip.Force.Text"));
		ui->nowUpdateBtn->setText(update_tip_text("update.bottom.single.force.button.text"));
	}

	// The sheet's "Win" form: no caption bar.
	setProperty("type", QStringLiteral("Win"));
	setHasCaption(false);
	// Qt does not match style sheet selectors again when a dynamic property changes, so the
	// refresh has to come after "type" is set.
	vto_flush_style(this);
}

void VTOUpdateTipView::on_nextUpdateBtn_clicked()
{
	vto_ui_step(false, k_module, " VTOUpdateTipView NextUpdate Button", "Click", __FILE__, __LINE__);
	// Nothing is written in this mode: remembering the skipped version is left to the caller,
	// which sees the rejection.
	if (m_answerOnly) {
		reject();
		return;
	}
	// Before the login page shows: the next start must not offer it again.
	writeUpdateMessageInfo({{QStringLiteral("UpdateNextVersionInfo"), m_version}});
	VTOLoginMainView::instance()->changeView(VTOLoginMainView::k_login);
	accept();
}

void VTOUpdateTipView::on_nowUpdateBtn_clicked()
{
	vto_ui_step(false, k_module, " VTOUpdateTipView NowUpdate Button", "Click", __FILE__, __LINE__);
	if (m_answerOnly) {
		accept();
		return;
	}
	VTOLoginMainView *window = VTOLoginMainView::instance();
	window->changeView(VTOLoginMainView::k_installer_download);
	// The address comes from the login data handler and not from setUpdateInfo, so the handler
	// must know it before this click.
	window->startdownloadNewInstallPackage(VTOLoginDataHandler::instance()->getUpdateFileUrl(),
					       QString::fromStdString(country_code()));
	accept();
}
