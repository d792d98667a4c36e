/*
 * Runs a modal consent dialog that lets the user go on only after ticking three boxes beside the
 * user agreement and the privacy text. The constructor sets up only the frame; initView must
 * follow, since it builds the widgets, connects them and loads the local pages for the locale. For
 * one service kind, agreeing leads to a second page with the workspace terms, made from the same
 * widgets by hiding the privacy part, and going back restores it. The box states and the
 * page-shown flag together decide whether a click changes the page, accepts or rejects.
 */
#include "VTOTermsOfAgreeView.h"

#include "login-web-pages.hpp"
#include "main/source-type-table.hpp"

#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "launcher/login";
// The only service kind that gets the second page of terms; any other kind is accepted straight
// from the first page.
constexpr const char *k_workspace_kind = "wumpaspace";
constexpr int k_page_font_pt = 12;

// Looks the key up in the context of the form's own texts. A key translated only in the other
// context is not found here, and Qt then returns the key itself as the text.
QString form_text(const char *key)
{
	return QCoreApplication::translate("TermsOfAgreeView", key);
}

// Same lookup in the context named after the view, used for the checkbox text that changes when
// the page is switched.
QString view_text(const char *key)
{
	return QCoreApplication::translate("VTOTermsOfAgreeView", key);
}

} // namespace

// The widgets of the dialog. All pointers stay null until setupUi has run; after that the widgets
// belong to their Qt parent, so this struct deletes none of them.
struct VTOTermsOfAgreeView::Form {
	QVBoxLayout *verticalLayout = nullptr;
	QLabel *titleLabel = nullptr;
	VTOCheckBox *termOfUserCheckBox = nullptr;
	// Shows the agreement of whichever locale was chosen, not just English, and the workspace
	// terms on the second page.
	QTextBrowser *textEdit_agree_en = nullptr;
	QHBoxLayout *horizontalLayout_2 = nullptr;
	VTOCheckBox *InfoCheckBox = nullptr;
	QToolButton *toolButton = nullptr;
	QTextBrowser *textEdit_privacy_en = nullptr;
	VTOCheckBox *checkBox_14 = nullptr;
	QPushButton *agreeButton = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QPushButton *backButton = nullptr;
	// The gaps the workspace page takes out of the layout and gives back.
	QSpacerItem *privacyGapAbove = nullptr;
	QSpacerItem *privacyGapBelow = nullptr;
	QSpacerItem *agreeGap = nullptr;

	// A spacer taken out with removeItem is no longer freed by the layout, so closing the dialog
	// on the workspace page would leak all three. The layout is still alive here, because the
	// view's members are destroyed before QWidget deletes its children; indexOf then tells which
	// spacers it still owns.
	~Form()
	{
		// Out of the layout they belong to nobody.
		for (QSpacerItem *gap : {privacyGapAbove, privacyGapBelow, agreeGap})
			if (gap && verticalLayout && verticalLayout->indexOf(gap) < 0)
				delete gap;
	}

	// The order of the addWidget, addItem and addLayout calls fixes the layout indexes that
	// showStandardPage relies on, so adding or moving an item above the agree button means
	// changing those numbers too.
	void setupUi(QWidget *form)
	{
		form->setObjectName(QStringLiteral("TermsOfAgreeView"));
		form->resize(616, 476);

		verticalLayout = new QVBoxLayout(form);
		verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
		verticalLayout->setSpacing(0);
		verticalLayout->setContentsMargins(50, 0, 50, 0);

		titleLabel = new QLabel(form);
		titleLabel->setObjectName(QStringLiteral("titleLabel"));
		titleLabel->setAlignment(Qt::AlignCenter);
		verticalLayout->addWidget(titleLabel);
		verticalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

		termOfUserCheckBox = new VTOCheckBox(form);
		termOfUserCheckBox->setObjectName(QStringLiteral("termOfUserCheckBox"));
		verticalLayout->addWidget(termOfUserCheckBox);
		verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

		textEdit_agree_en = new QTextBrowser(form);
		textEdit_agree_en->setObjectName(QStringLiteral("textEdit_agree_en"));
		textEdit_agree_en->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
		textEdit_agree_en->setFocusPolicy(Qt::NoFocus);
		textEdit_agree_en->setReadOnly(true);
		textEdit_agree_en->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
		textEdit_agree_en->setOpenLinks(true);
		// Web links in the agreement go to the system browser instead of replacing the text in
		// this widget.
		textEdit_agree_en->setOpenExternalLinks(true);
		verticalLayout->addWidget(textEdit_agree_en, 1);
		verticalLayout->addItem(new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Fixed));

		horizontalLayout_2 = new QHBoxLayout();
		horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
		horizontalLayout_2->setSpacing(0);
		horizontalLayout_2->setContentsMargins(-1, 0, -1, -1);
		InfoCheckBox = new VTOCheckBox(form);
		InfoCheckBox->setObjectName(QStringLiteral("InfoCheckBox"));
		horizontalLayout_2->addWidget(InfoCheckBox);
		toolButton = new QToolButton(form);
		toolButton->setObjectName(QStringLiteral("toolButton"));
		toolButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
		QFont font = toolButton->font();
		font.setUnderline(false);
		toolButton->setFont(font);
		horizontalLayout_2->addWidget(toolButton);
		horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		verticalLayout->addLayout(horizontalLayout_2);

		privacyGapAbove = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
		verticalLayout->addItem(privacyGapAbove);

		textEdit_privacy_en = new QTextBrowser(form);
		textEdit_privacy_en->setObjectName(QStringLiteral("textEdit_privacy_en"));
		textEdit_privacy_en->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
		textEdit_privacy_en->setReadOnly(true);
		textEdit_privacy_en->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
		textEdit_privacy_en->setOpenExternalLinks(true);
		textEdit_privacy_en->setOpenLinks(false);
		// Both text areas have stretch 1 and so share the spare height; when this one is hidden,
		// the agreement takes it all.
		verticalLayout->addWidget(textEdit_privacy_en, 1);

		privacyGapBelow = new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Fixed);
		verticalLayout->addItem(privacyGapBelow);

		checkBox_14 = new VTOCheckBox(form);
		checkBox_14->setObjectName(QStringLiteral("checkBox_14"));
		verticalLayout->addWidget(checkBox_14);

		agreeGap = new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed);
		verticalLayout->addItem(agreeGap);

		agreeButton = new QPushButton(form);
		agreeButton->setObjectName(QStringLiteral("agreeButton"));
		verticalLayout->addWidget(agreeButton);
		verticalLayout->addItem(new QSpacerItem(20, 19, QSizePolicy::Minimum, QSizePolicy::Fixed));

		horizontalLayout = new QHBoxLayout();
		horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
		horizontalLayout->setContentsMargins(-1, 0, -1, -1);
		horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		backButton = new QPushButton(form);
		backButton->setObjectName(QStringLiteral("backButton"));
		backButton->setFlat(true);
		backButton->setAutoDefault(false);
		horizontalLayout->addWidget(backButton);
		horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		verticalLayout->addLayout(horizontalLayout);

		verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));
		verticalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

		form->setWindowTitle(form_text("Frame"));
		titleLabel->setText(form_text("login.agreement.title"));
		termOfUserCheckBox->setText(form_text("login.agree.user.terms"));
		InfoCheckBox->setText(form_text("login.agree.privacy.policy"));
		toolButton->setText(form_text("login.agree.14.tips"));
		checkBox_14->setText(form_text("login.agree.check.box.14"));
		agreeButton->setText(form_text("login.agree"));
		backButton->setText(form_text("login.back"));
	}
};

VTOTermsOfAgreeView::VTOTermsOfAgreeView(QWidget *parent) : VTODialogView(parent), ui(std::make_unique<Form>())
{
	vto_add_css(this, {QStringLiteral("veltoTermOfAgreeView")});
	setHasHLine(false);
	setHasMinButton(false);
	setMoveInContent(true);
	activateWindow();
	addMacTopMargin();
}

// Defined in this source because Form is a complete type only here, which deleting it through the
// smart pointer needs.
VTOTermsOfAgreeView::~VTOTermsOfAgreeView() = default;

// Swaps the size written as 1pt in the page for the real one, so "font-size:1pt" becomes
// "font-size:12pt". The argument is a copy, so the caller's stored page keeps its original text.
QString VTOTermsOfAgreeView::fixFontSize(QString html)
{
	return html.replace(QStringLiteral("1pt"), QStringLiteral("%1pt").arg(k_page_font_pt));
}

void VTOTermsOfAgreeView::initView(const QString &serviceKind)
{
	m_serviceKind = serviceKind;
	ui->setupUi(content());
	// Finds child widgets by object name, so it has to come after setupUi has created and named
	// them.
	QMetaObject::connectSlotsByName(this);

	setWindowTitle(QString());
	setResizeEnabled(false);

	// The boxes start unticked, so the button starts disabled, in the same state
	// agreeButtonStateChanged would give it.
	ui->agreeButton->setProperty("status", QStringLiteral("disable"));
	ui->agreeButton->setEnabled(false);

	// clicked is emitted for user clicks but not for setChecked, so code that ticks boxes itself
	// must call agreeButtonStateChanged afterwards.
	for (VTOCheckBox *box : {ui->termOfUserCheckBox, ui->InfoCheckBox, ui->checkBox_14})
		connect(box, &QAbstractButton::clicked, this, &VTOTermsOfAgreeView::agreeButtonStateChanged);
	connect(ui->agreeButton, &QAbstractButton::clicked, this, &VTOTermsOfAgreeView::onAgreeButtonClicked);
	connect(ui->backButton, &QAbstractButton::clicked, this, &VTOTermsOfAgreeView::onBackButtonClicked);
	connect(ui->toolButton, &QAbstractButton::clicked, this, &VTOTermsOfAgreeView::openOtherLink);

	// Pages are shown in Korean for ko-KR and in English for every other locale. The choice is
	// kept so that going back from the workspace page loads the same language again.
	m_pageLocale =
		vto_velto_get_locale() == QLatin1String("ko-KR") ? QStringLiteral("ko-KR") : QStringLiteral("en-US");
	m_privacyUrl =
		productPageUrl(
			QStringLiteral("/%1/policy/privacy_content.html?app=pcapp").arg(vto_help_language_code()))
			.toString();
	loadStandardPages(m_pageLocale);
}

void VTOTermsOfAgreeView::loadStandardPages(const QString &locale)
{
	// Only the part before the dash names the page: "ko-KR" gives "ko" and so agreement_ko.html
	// and privacy_ko.html.
	const QString language = locale.section(QLatin1Char('-'), 0, 0);
	const QString agreementPath = loginLocalPagePath(QStringLiteral("agreement_%1.html").arg(language));
	const QString privacyPath = loginLocalPagePath(QStringLiteral("privacy_%1.html").arg(language));
	// A missing page is logged but does not stop the dialog; loading goes on with both paths.
	if (!QFileInfo::exists(agreementPath))
		log_info(false, k_module, __FILE__, __LINE__, "agreement html path find error");
	if (!QFileInfo::exists(privacyPath))
		log_info(false, k_module, __FILE__, __LINE__, "privacyPath html path find error");

	m_agreementHtml = readLoginLocalPage(agreementPath);
	m_privacyHtml = readLoginLocalPage(privacyPath);
	ui->textEdit_agree_en->setHtml(fixFontSize(m_agreementHtml));
	ui->textEdit_privacy_en->setHtml(fixFontSize(m_privacyHtml));
}

void VTOTermsOfAgreeView::agreeButtonStateChanged(bool)
{
	const bool all =
		ui->termOfUserCheckBox->isChecked() && ui->InfoCheckBox->isChecked() && ui->checkBox_14->isChecked();
	// Qt does not restyle a widget when a dynamic property changes, so the style has to be flushed
	// once the new status is set.
	ui->agreeButton->setProperty("status", all ? QStringLiteral("enable") : QStringLiteral("disable"));
	ui->agreeButton->setEnabled(all);
	vto_flush_style(ui->agreeButton);
}

void VTOTermsOfAgreeView::onAgreeButtonClicked()
{
	vto_ui_step(false, k_module, " argree terms Button", "Click", __FILE__, __LINE__);
	// The first click for the workspace kind only switches the page. That unticks the terms box,
	// so the test below fails and the dialog stays open; once the user ticks it again, the second
	// click finds the flag set and accepts.
	if (m_serviceKind == QLatin1String(k_workspace_kind) && !m_workspacePageShown)
		showWorkspacePage();
	if (ui->termOfUserCheckBox->isChecked() && ui->InfoCheckBox->isChecked() && ui->checkBox_14->isChecked())
		accept();
}

// Turns the dialog into the workspace page, where the terms box is the only one left for the user
// to tick.
void VTOTermsOfAgreeView::showWorkspacePage()
{
	m_workspacePageShown = true;
	ui->termOfUserCheckBox->setText(view_text("login.agree.user.terms.wumpaspace"));
	ui->termOfUserCheckBox->setChecked(false);

	ui->toolButton->hide();
	// The hidden boxes stay ticked because the button state and the final check still test all
	// three; unticked, they could never be satisfied from this page.
	ui->InfoCheckBox->setChecked(true);
	ui->InfoCheckBox->hide();
	ui->textEdit_privacy_en->hide();
	// Hidden widgets give up their space in a layout but spacers do not, so the gaps are taken out
	// to avoid an empty band. From here until they are inserted again, Form owns them.
	ui->verticalLayout->removeItem(ui->privacyGapAbove);
	ui->verticalLayout->removeItem(ui->privacyGapBelow);
	ui->checkBox_14->setChecked(true);
	ui->checkBox_14->hide();
	ui->verticalLayout->removeItem(ui->agreeGap);

	// There is one workspace page for all locales, unlike the standard pages.
	m_agreementHtml = readLoginLocalPage(loginLocalPagePath(QStringLiteral("wumpaspace.html")));
	ui->textEdit_agree_en->setHtml(fixFontSize(m_agreementHtml));
	// Disables the button again, as the terms box was just cleared. The argument is ignored; the
	// state comes from the boxes.
	agreeButtonStateChanged(false);
}

void VTOTermsOfAgreeView::onBackButtonClicked()
{
	vto_ui_step(false, k_module, " disagree terms button", "Click", __FILE__, __LINE__);
	// From the workspace page, back returns to the standard terms; only from there does it reject
	// the dialog.
	if (m_workspacePageShown && m_serviceKind == QLatin1String(k_workspace_kind)) {
		showStandardPage();
		return;
	}
	reject();
}

void VTOTermsOfAgreeView::showStandardPage()
{
	log_info(false, k_module, __FILE__, __LINE__, "back to velto rules");
	loadStandardPages(m_pageLocale);
	ui->termOfUserCheckBox->setText(view_text("login.agree.user.terms"));
	// With the flag cleared, the next click on agree shows the workspace page again instead of
	// accepting.
	m_workspacePageShown = false;

	// The user had ticked all three boxes to reach the workspace page, so they come back ticked
	// and the button comes back enabled.
	for (VTOCheckBox *box : {ui->termOfUserCheckBox, ui->InfoCheckBox, ui->checkBox_14})
		box->setChecked(true);
	ui->toolButton->show();
	ui->textEdit_privacy_en->show();
	ui->InfoCheckBox->show();
	ui->checkBox_14->show();

	// Must go in ascending order, since each index counts the gaps already restored. Without them
	// the privacy text is item 7, the last checkbox 8 and the agree button 9. Inserting at 7 moves
	// these to 8, 9 and 10; inserting at 9 puts the second gap below the text and moves the
	// checkbox to 10 and the button to 11; the last gap then lands at 11, just above the button.
	ui->verticalLayout->insertItem(7, ui->privacyGapAbove);
	ui->verticalLayout->insertItem(9, ui->privacyGapBelow);
	ui->verticalLayout->insertItem(11, ui->agreeGap);
	agreeButtonStateChanged(true);
}

// Opens the online privacy page in the help language picked up by initView, which can differ from
// the language of the local pages.
void VTOTermsOfAgreeView::openOtherLink()
{
	vto::openWebPage(QUrl(m_privacyUrl));
}

void VTOTermsOfAgreeView::showEvent(QShowEvent *event)
{
	VTODialogView::showEvent(event);
	if (!ui->textEdit_agree_en)
		return; // shown before initView: nothing to scroll
	// Each time the dialog is shown both texts start at the top. One null check covers both, as
	// setupUi creates them together.
	ui->textEdit_agree_en->verticalScrollBar()->setValue(0);
	ui->textEdit_privacy_en->verticalScrollBar()->setValue(0);
}
