/*
 * Builds the login page with the logo and legal sentence in the left column and the platform
 * selection in the right one. The constructor creates the widgets first, then adds the selection
 * page, fits the sentence to the language and connects the links. Showing and hiding the page
 * drive the logo: the first show plays the intro and starts a timer, whose timeout switches to the
 * loop, and later shows go straight to the loop. Both links open product pages whose path carries
 * the help language code.
 */
#include "LoginBackgroundView.h"

#include "VTOSelectLoginPlatformView.h"
#include "login-web-pages.hpp"
#include "main/source-type-table.hpp"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOApngLabel.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "launcher/login";
constexpr const char *k_begin_animation = ":/resource/images/velto-login/login-begin/1_login_begin.png";
constexpr const char *k_loop_animation = ":/resource/images/velto-login/login-loop/2_login_loop.png";

// All texts looked up by key share this translation context; a key without a translation is shown
// as the key itself.
QString text(const char *key)
{
	return QCoreApplication::translate("LoginBackgroundView", key);
}

// Makes a text-only button owned by its parent. Its caption is set at the end of buildForm.
QToolButton *link_button(QWidget *parent, const char *name)
{
	auto *button = new QToolButton(parent);
	button->setObjectName(QLatin1String(name));
	button->setToolButtonStyle(Qt::ToolButtonTextOnly);
	button->setAutoRaise(false);
	return button;
}

} // namespace

LoginBackgroundView::LoginBackgroundView(QStackedWidget *pageStack, QWidget *parent)
	: QFrame(parent), m_pageStack(pageStack)
{
	// Must come first: the steps below use the widgets and layouts it creates.
	buildForm();

	// The page sits in the inner stack made by buildForm, but is also given the outer stack passed
	// in by the login container.
	m_selectPage = new VTOSelectLoginPlatformView(loginMainStackedWidget);
	m_selectPage->setPageStack(pageStack);
	loginMainStackedWidget->addWidget(m_selectPage);

	horizontalLayout_3->setAlignment(Qt::AlignCenter);
	horizontalLayout->setAlignment(Qt::AlignCenter);
	adjustForLanguage();
	// Fixed sizes keep the parts of the sentence at their size hints, so spare width does not
	// stretch a label or button and tear the sentence apart.
	for (QWidget *w : std::initializer_list<QWidget *>{loginVeltoInfoLabel, loginTermsOfUseBtn2, loginTermsOfUseBtn,
							   loginAndLabel, loginPrivacyPolicyBtn, loginEndLabel})
		w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

	connect(loginPrivacyPolicyBtn, &QToolButton::clicked, this, &LoginBackgroundView::onLoginPrivacyPolicyBtn);
	connect(loginTermsOfUseBtn, &QToolButton::clicked, this, &LoginBackgroundView::onLoginTermsOfUseBtn);
	// Both terms buttons share a slot, since adjustForLanguage shows just one of them.
	connect(loginTermsOfUseBtn2, &QToolButton::clicked, this, &LoginBackgroundView::onLoginTermsOfUseBtn);
	// The timer is not single-shot; startBeginLogo stops it, so the switch to the loop happens
	// once.
	connect(&m_introTimer, &QTimer::timeout, this, &LoginBackgroundView::startBeginLogo);
}

LoginBackgroundView::~LoginBackgroundView() = default;

// Lays out the left column from top to bottom as a fixed gap, the logo, a stretching gap and the
// two rows of the legal sentence. Layouts made without a parent get one when they are added to
// another layout. A margin of -1 leaves that side to Qt's default.
void LoginBackgroundView::buildForm()
{
	setObjectName(QStringLiteral("LoginBackgroundView"));
	resize(1365, 584);
	setMinimumSize(752, 447);
	setWindowTitle(QCoreApplication::translate("LoginBackgroundView", "Form"));

	gridLayout = new QGridLayout(this);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));
	gridLayout->setSpacing(0);
	gridLayout->setContentsMargins(0, 0, 0, 0);

	verticalLayout = new QVBoxLayout();
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, -1, 0, -1);

	auto *horizontalLayout_4 = new QHBoxLayout();
	horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
	horizontalLayout_4->addItem(new QSpacerItem(20, 89, QSizePolicy::Minimum, QSizePolicy::Fixed));
	verticalLayout->addLayout(horizontalLayout_4);

	horizontalLayout_2 = new QHBoxLayout();
	horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	horizontalLayout_2->setSpacing(0);
	horizontalLayout_2->setContentsMargins(74, 2, 63, -1);
	loginVeltoLogoLabel = new VTOApngLabel(this);
	loginVeltoLogoLabel->setObjectName(QStringLiteral("loginVeltoLogoLabel"));
	loginVeltoLogoLabel->setScaledContents(true);
	loginVeltoLogoLabel->setAlignment(Qt::AlignCenter);
	horizontalLayout_2->addWidget(loginVeltoLogoLabel);
	verticalLayout->addLayout(horizontalLayout_2);

	// Takes the spare height, so the sentence stays at the bottom when the window grows.
	verticalLayout->addItem(new QSpacerItem(0, 113, QSizePolicy::Minimum, QSizePolicy::Expanding));

	horizontalLayout_3 = new QHBoxLayout();
	horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
	horizontalLayout_3->setSpacing(0);
	horizontalLayout_3->setContentsMargins(0, -1, 0, -1);
	// With its twin after the button, this centres the first row: both expand equally.
	horizontalLayout_3->addItem(new QSpacerItem(42, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	loginVeltoInfoLabel = new QLabel(this);
	loginVeltoInfoLabel->setObjectName(QStringLiteral("loginVeltoInfoLabel"));
	loginVeltoInfoLabel->setMinimumHeight(15);
	loginVeltoInfoLabel->setTextFormat(Qt::AutoText);
	loginVeltoInfoLabel->setAlignment(Qt::AlignCenter);
	horizontalLayout_3->addWidget(loginVeltoInfoLabel);
	loginTermsOfUseBtn2 = link_button(this, "loginTermsOfUseBtn2");
	horizontalLayout_3->addWidget(loginTermsOfUseBtn2);
	horizontalLayout_3->addItem(new QSpacerItem(42, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout->addLayout(horizontalLayout_3);

	horizontalLayout = new QHBoxLayout();
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(0);
	horizontalLayout->setContentsMargins(0, -1, 80, 34);
	// Kept as a member because adjustForLanguage collapses it for some languages.
	leadingSpacer = new QSpacerItem(80, 10, QSizePolicy::Fixed, QSizePolicy::Minimum);
	horizontalLayout->addItem(leadingSpacer);
	loginTermsOfUseBtn = link_button(this, "loginTermsOfUseBtn");
	horizontalLayout->addWidget(loginTermsOfUseBtn);
	loginAndLabel = new QLabel(this);
	loginAndLabel->setObjectName(QStringLiteral("loginAndLabel"));
	loginAndLabel->setAlignment(Qt::AlignCenter);
	horizontalLayout->addWidget(loginAndLabel);
	loginPrivacyPolicyBtn = link_button(this, "loginPrivacyPolicyBtn");
	horizontalLayout->addWidget(loginPrivacyPolicyBtn);
	loginEndLabel = new QLabel(this);
	loginEndLabel->setObjectName(QStringLiteral("loginEndLabel"));
	horizontalLayout->addWidget(loginEndLabel);
	verticalLayout->addLayout(horizontalLayout);

	gridLayout->addLayout(verticalLayout, 0, 0);

	loginMainStackedWidget = new QStackedWidget(this);
	loginMainStackedWidget->setObjectName(QStringLiteral("loginMainStackedWidget"));
	// Column 1 places the stack to the right of the text column.
	gridLayout->addWidget(loginMainStackedWidget, 0, 1);

	loginVeltoInfoLabel->setText(text("login.sign.agreeing"));
	loginTermsOfUseBtn2->setText(text("login.sign.TermOfUse"));
	loginTermsOfUseBtn->setText(text("login.sign.TermOfUse"));
	loginAndLabel->setText(text("login.sign.and"));
	loginPrivacyPolicyBtn->setText(text("login.sign.PrivacyOfPolicy"));
	// The Korean ending of the sentence is written here directly instead of through a key;
	// adjustForLanguage shows it for ko-KR only.
	loginEndLabel->setText(QStringLiteral("에 동의하게 됩니다."));
	loginVeltoLogoLabel->setText(QString());
}

// Chooses which parts of the two-row sentence are visible. Korean and Indonesian put the terms
// link at the end of the first row, leaving "and" plus the privacy link below, and Korean adds its
// ending there. Other languages keep the terms link in the second row. Called once, from the
// constructor, so a later change of language does not rearrange an existing page.
void LoginBackgroundView::adjustForLanguage()
{
	const QString locale = vto_velto_get_locale();
	// Where each language puts the terms link in its sentence.
	bool secondTermsButton = false;
	bool endLabel = false;
	if (locale == QLatin1String("ko-KR")) {
		secondTermsButton = true;
		endLabel = true;
	} else if (locale == QLatin1String("id-ID")) {
		secondTermsButton = true;
	} else if (locale == QLatin1String("vi-VN") || locale == QLatin1String("es-ES")) {
		// These two languages give up the 80 pixels on each side of the second row, leaving 160
		// more for its text.
		QMargins margins = horizontalLayout->contentsMargins();
		margins.setRight(0);
		horizontalLayout->setContentsMargins(margins);
		leadingSpacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
		// Qt needs the layout invalidated after changeSize, or the spacer's old size may stay in
		// use.
		horizontalLayout->invalidate();
	}
	loginTermsOfUseBtn2->setVisible(secondTermsButton);
	// Always the opposite of the other terms button, so exactly one of them is offered.
	loginTermsOfUseBtn->setVisible(!secondTermsButton);
	loginEndLabel->setVisible(endLabel);
}

// Starts the animation that suits this show. If the page is hidden during the 2700 ms intro, the
// intro is not resumed: the flag is already cleared, and the next show plays the loop.
void LoginBackgroundView::showEvent(QShowEvent *event)
{
	QFrame::showEvent(event);
	if (m_firstShow) {
		loginVeltoLogoLabel->setFileName(QString::fromLatin1(k_begin_animation), QByteArrayLiteral("APNG"));
		loginVeltoLogoLabel->start();
		m_introTimer.start(k_intro_ms);
		m_firstShow = false;
		log_info(false, k_module, __FILE__, __LINE__, "login gif start show");
		return;
	}
	playLoop();
}

void LoginBackgroundView::hideEvent(QHideEvent *event)
{
	// A hidden page plays nothing; the loop follows at the next show.
	m_introTimer.stop();
	// The image is unloaded, not just stopped, which is why each show sets the file name again
	// before starting.
	loginVeltoLogoLabel->unload();
	QFrame::hideEvent(event);
}

// Ends the intro and starts the loop. As a public slot it may also be called before the timeout;
// stopping the timer first keeps a second switch from restarting the loop later.
void LoginBackgroundView::startBeginLogo()
{
	m_introTimer.stop();
	loginVeltoLogoLabel->stop();
	log_info(false, k_module, __FILE__, __LINE__, "login gif 1 section play end ");
	playLoop();
	log_info(false, k_module, __FILE__, __LINE__, "login gif 2 section play start");
}

// Shared by the end of the intro and by each show after the first. The file must be set before
// start, because the label may still hold the intro or nothing at all.
void LoginBackgroundView::playLoop()
{
	loginVeltoLogoLabel->setFileName(QString::fromLatin1(k_loop_animation), QByteArrayLiteral("APNG"));
	loginVeltoLogoLabel->start();
}

void LoginBackgroundView::onLoginPrivacyPolicyBtn()
{
	vto_ui_step(false, k_module, " LoginPrivacyPolicy Button", "Click", __FILE__, __LINE__);
	// With a language code of "en" the path is "/en/policy/privacy_content.html". The code is
	// asked for at each click, not stored with the page.
	openProductPage(QStringLiteral("/%1/policy/privacy_content.html").arg(vto_help_language_code()));
}

// Serves both terms buttons, so the logged step is the same whichever row the link is in.
void LoginBackgroundView::onLoginTermsOfUseBtn()
{
	vto_ui_step(false, k_module, " LoginTermsOfUse Button", "Click", __FILE__, __LINE__);
	openProductPage(QStringLiteral("/%1/policy/terms_content.html").arg(vto_help_language_code()));
}
