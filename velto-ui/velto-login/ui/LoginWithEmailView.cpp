/*
 * Runs the e-mail page, where one text field serves as the address in e-mail mode and as the
 * service name in B2B mode. The constructor builds the widgets, connects the slots by object name
 * and puts the page in e-mail mode; showZRB2BServiceInput turns it into the other form. Clicks and
 * Enter both arrive as the login button's clicked signal, and m_zrb2bMode decides which request
 * follows. Blocking that button's signals is the guard against a second request while one is
 * running. Answers come back through callbacks that check whether the page or the stack still
 * exists.
 */
#include "LoginWithEmailView.h"

#include "LoginPasswordLineEdit.h"
#include "VTOResetPasswordEmailView.h"

#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOLoginMainView.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libjournal/journal.h>
#include <libwebfetch/reply.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_email_page_module = "launcher/login";
const QString k_zrb2b_title = QStringLiteral("TORVU Cloud B2B");
constexpr int k_email_max_length = 9999;
// Equals the upper bound in is_valid_service_name, so the field takes no name that is too long;
// one that is too short is found only on the click.
constexpr int k_service_name_max_length = 20;

// The position passed on is that of this helper, so the control text is what tells the steps
// apart.
void email_page_step(const char *control)
{
	vto_ui_step(false, k_email_page_module, control, "Click", __FILE__, __LINE__);
}

// Without a translation for the key, Qt returns the key itself.
QString email_page_text(const char *key)
{
	return QCoreApplication::translate("LoginWithEmailView", key);
}

// 3 to 20 Hangul syllables, ASCII letters or digits, nothing around them.
bool is_valid_service_name(const QString &name)
{
	// Compiled once, on first use. In this syntax $ also matches before a final line break, so the
	// comparison with the trimmed name is what refuses "abc" followed by a newline. "abc1" passes,
	// "ab" is too short and "shop-1" fails on the hyphen.
	static const QRegularExpression rule(QStringLiteral("^[\\x{AC00}-\\x{D7AF}a-zA-Z0-9]{3,20}$"));
	return name == name.trimmed() && rule.match(name).hasMatch();
}

// Tests the prefix, so "ko" and "ko-KR" both count.
bool ui_language_is_korean()
{
	return vto_velto_get_locale().startsWith(QLatin1String("ko"));
}

} // namespace

LoginWithEmailView::LoginWithEmailView(QStackedWidget *pageStack, QWidget *parent)
	: QFrame(parent), m_pageStack(pageStack)
{
	setupUi();
	// Connects the on_<object name>_clicked slots, so the widgets must already exist under exactly
	// those names. Renaming a widget in setupUi without its slot cuts the connection with no
	// compile error.
	QMetaObject::connectSlotsByName(this);
	for (QLineEdit *field :
	     {static_cast<QLineEdit *>(loginEmailAddressLineEdit), static_cast<QLineEdit *>(loginPasswordLineEdit)}) {
		// textEdited comes only from the user's typing. Code that calls clear or setText has to
		// set the button's state itself, as initEmailLoginView does.
		connect(field, &QLineEdit::textEdited, this, &LoginWithEmailView::updateLoginBtnAvailable);
		// Enter emits the button's own clicked (see eventFilter).
		field->installEventFilter(this);
	}
	initEmailLoginView();
	tipIconBtn->installEventFilter(this);
	// The two labels cover the tip button. Letting the mouse through them makes clicks and
	// hovering arrive at the button, where the slot and the event filter expect them.
	label_3->setAttribute(Qt::WA_TransparentForMouseEvents);
	tipIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
}

LoginWithEmailView::~LoginWithEmailView() = default;

// Creates the widget tree once, for both modes; the mode methods then only show, hide and resize
// parts of it. Layouts made without a parent get their owner when they are added to an outer
// layout.
void LoginWithEmailView::setupUi()
{
	setObjectName(QStringLiteral("LoginWithEmailView"));
	resize(985, 458);
	gridLayout = new QGridLayout(this);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));
	gridLayout->setHorizontalSpacing(0);
	gridLayout->setContentsMargins(75, 0, 75, 0);
	verticalLayout_3 = new QVBoxLayout;
	verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
	verticalLayout_3->setSpacing(0);

	verticalLayout_2 = new QVBoxLayout;
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	verticalLayout_2->setSpacing(0);
	horizontalLayout_2 = new QHBoxLayout;
	horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	horizontalLayout_2->setSpacing(0);
	horizontalLayout_2->setContentsMargins(-1, 0, -1, -1);
	loginWithEmailLabel = new QLabel(this);
	loginWithEmailLabel->setObjectName(QStringLiteral("loginWithEmailLabel"));
	loginWithEmailLabel->setAlignment(Qt::AlignCenter);
	horizontalLayout_2->addWidget(loginWithEmailLabel);
	verticalLayout_2->addLayout(horizontalLayout_2);

	horizontalLayout_3 = new QHBoxLayout;
	horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
	horizontalLayout_3->setSpacing(0);
	horizontalLayout_3->addItem(new QSpacerItem(155, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout = new QVBoxLayout;
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
	loginEmailAddressLineEdit = new VTOLineEdit(this);
	loginEmailAddressLineEdit->setObjectName(QStringLiteral("loginEmailAddressLineEdit"));
	loginEmailAddressLineEdit->setMinimumSize(270, 48);
	verticalLayout->addWidget(loginEmailAddressLineEdit);
	// Kept as a member because the two modes give it different heights.
	fieldGap = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
	verticalLayout->addItem(fieldGap);
	loginPasswordLineEdit = new LoginPasswordLineEdit(this);
	loginPasswordLineEdit->setObjectName(QStringLiteral("loginPasswordLineEdit"));
	loginPasswordLineEdit->setMinimumSize(270, 48);
	verticalLayout->addWidget(loginPasswordLineEdit);
	verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
	loginBtn = new QPushButton(this);
	loginBtn->setObjectName(QStringLiteral("loginBtn"));
	loginBtn->setMinimumSize(270, 48);
	loginBtn->setAutoDefault(true);
	verticalLayout->addWidget(loginBtn);
	verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
	horizontalLayout_4 = new QHBoxLayout;
	horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
	horizontalLayout_4->setSpacing(0);
	horizontalLayout_4->setContentsMargins(0, 0, -1, -1);
	tipIconBtn = new QPushButton(this);
	tipIconBtn->setObjectName(QStringLiteral("tipIconBtn"));
	// The tip's text and icon are labels laid inside the button, not the button's own text, which
	// is why its width is computed by hand in showZRB2BServiceInput.
	horizontalLayout_5 = new QHBoxLayout(tipIconBtn);
	horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
	horizontalLayout_5->setSpacing(4);
	horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
	label_3 = new QLabel(tipIconBtn);
	label_3->setObjectName(QStringLiteral("label_3"));
	label_3->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
	horizontalLayout_5->addWidget(label_3);
	tipIcon = new QLabel(tipIconBtn);
	tipIcon->setObjectName(QStringLiteral("tipIcon"));
	horizontalLayout_5->addWidget(tipIcon);
	horizontalLayout_4->addWidget(tipIconBtn);
	verticalLayout->addLayout(horizontalLayout_4);
	horizontalLayout_3->addLayout(verticalLayout);
	horizontalLayout_3->addItem(new QSpacerItem(155, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout_2->addLayout(horizontalLayout_3);
	verticalLayout_3->addLayout(verticalLayout_2);

	loginTipsLabel = new QLabel(this);
	loginTipsLabel->setObjectName(QStringLiteral("loginTipsLabel"));
	loginTipsLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	loginTipsLabel->setMinimumSize(580, 31);
	loginTipsLabel->setAlignment(Qt::AlignCenter);
	verticalLayout_3->addWidget(loginTipsLabel);
	verticalLayout_3->addItem(new QSpacerItem(20, 145, QSizePolicy::Minimum, QSizePolicy::Expanding));

	horizontalLayout = new QHBoxLayout;
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(0);
	horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	const auto linkButton = [this](const char *name) {
		auto *button = new QToolButton(this);
		button->setObjectName(QLatin1String(name));
		button->setMinimumHeight(14);
		button->setToolButtonStyle(Qt::ToolButtonTextOnly);
		return button;
	};
	// These gaps are labels and not spacer items because a widget can be hidden together with the
	// button beside it.
	const auto gapLabel = [this](const char *name, int width) {
		auto *gap = new QLabel(this);
		gap->setObjectName(QLatin1String(name));
		gap->setFixedWidth(width);
		return gap;
	};
	// The list button exists twice, once on each side of the "back to" text, as the word order
	// depends on the language. updateBackTipsLayout leaves one of them visible.
	loginListBtn_2 = linkButton("loginListBtn_2");
	horizontalLayout->addWidget(loginListBtn_2);
	loginBackTipsLabel = new QLabel(this);
	loginBackTipsLabel->setObjectName(QStringLiteral("loginBackTipsLabel"));
	loginBackTipsLabel->setMinimumHeight(14);
	loginBackTipsLabel->setAlignment(Qt::AlignCenter);
	horizontalLayout->addWidget(loginBackTipsLabel);
	label_2 = gapLabel("label_2", 8);
	horizontalLayout->addWidget(label_2);
	loginListBtn = linkButton("loginListBtn");
	horizontalLayout->addWidget(loginListBtn);
	label = gapLabel("label", 4);
	horizontalLayout->addWidget(label);
	loginSeparatorLabel = new QLabel(this);
	loginSeparatorLabel->setObjectName(QStringLiteral("loginSeparatorLabel"));
	loginSeparatorLabel->setAlignment(Qt::AlignCenter);
	loginSeparatorLabel->setScaledContents(false);
	horizontalLayout->addWidget(loginSeparatorLabel);
	horizontalLayout->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	loginForgotPasswordBtn = linkButton("loginForgotPasswordBtn");
	horizontalLayout->addWidget(loginForgotPasswordBtn);
	horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout_3->addLayout(horizontalLayout);
	verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));
	gridLayout->addLayout(verticalLayout_3, 0, 0, 1, 1);

	retranslateUi();
}

void LoginWithEmailView::retranslateUi()
{
	setWindowTitle(email_page_text("Form"));
	loginWithEmailLabel->setText(email_page_text("login.login.with.email"));
	loginBtn->setText(email_page_text("login.login_cap"));
	// The key name goes through the translator too, so a translation of "Return" must still be a
	// name that QKeySequence can read.
	loginBtn->setShortcut(QKeySequence(email_page_text("Return")));
	label_3->setText(email_page_text("Login.B2b.Shop.Tooltip"));
	loginListBtn->setText(email_page_text("login.list"));
	loginListBtn_2->setText(email_page_text("login.list"));
	loginBackTipsLabel->setText(email_page_text("login.back.to"));
	loginForgotPasswordBtn->setText(email_page_text("login.forgot.password.question"));
}

// The "status" property is there for the style, setEnabled for the behaviour; changing both here
// keeps the look and the state in step.
void LoginWithEmailView::setLoginBtnStatus(bool enabled)
{
	loginBtn->setProperty("status", enabled ? "enable" : "disable");
	loginBtn->setEnabled(enabled);
	vto_flush_style(loginBtn);
}

// Looks only for empty fields; the format is checked on the click. In B2B mode the hidden password
// field does not count, so a name alone enables the button.
void LoginWithEmailView::updateLoginBtnAvailable(const QString &)
{
	const bool filled =
		m_zrb2bMode ? !loginEmailAddressLineEdit->text().isEmpty()
			    : !loginEmailAddressLineEdit->text().isEmpty() && !loginPasswordLineEdit->text().isEmpty();
	setLoginBtnStatus(filled);
}

// A blocked button still looks enabled and can be pressed, but its clicked signal reaches nobody.
// That also stops Enter, which uses the same signal.
bool LoginWithEmailView::setLoginBtnSignalsBlocked(bool block)
{
	return loginBtn->blockSignals(block);
}

// Enter can lead here while the button is disabled, so both branches check their input again.
void LoginWithEmailView::on_loginBtn_clicked()
{
	if (m_zrb2bMode)
		clickZRB2BLogin();
	else
		clickEmailLogin();
}

void LoginWithEmailView::clickEmailLogin()
{
	email_page_step(" email login Button");
	if (!is_valid_email(loginEmailAddressLineEdit->text())) {
		loginTipsLabel->setText(email_page_text("login.velto.error.invalid.email"));
		return;
	}
	// Only Enter gets here without a password: it asks for nothing.
	if (loginPasswordLineEdit->text().isEmpty())
		return;
	loginTipsLabel->clear();
	loginRequest();
	// Lifted by responseErrorHandler after a failed login, or by either method that sets up a
	// form. After a success it stays.
	loginBtn->blockSignals(true);
}

// Sends the login and splits the answer by what each outcome needs. Success needs the page stack
// to close the window, while failure needs this page to show the alert and free the button. Each
// callback therefore holds a guarded pointer to just that object.
void LoginWithEmailView::loginRequest()
{
	QPointer<QStackedWidget> stack = m_pageStack;
	QPointer<LoginWithEmailView> self(this);
	// Replies go to the login window, or to this page where it stands alone.
	VTOLoginDataHandler::instance()->emailLoginRequest(
		loginEmailAddressLineEdit->text(), loginPasswordLineEdit->text(),
		VTOLoginMainView::existing() ? static_cast<QObject *>(VTOLoginMainView::existing()) : this,
		[stack](const vto::http::Reply &reply, const QJsonObject &object) {
			log_info(false, k_email_page_module, __FILE__, __LINE__, "login with eamil success");
			// Saved before the checks below, so the login is kept even if the window has gone in
			// the meantime.
			VTOLoginDataHandler::instance()->saveEmailLogin(object,
									reply.header(QNetworkRequest::SetCookieHeader));
			QCoreApplication *app = QCoreApplication::instance();
			if (!app || !stack)
				return;
			// The call below runs later and captures raw pointers. The ids taken now let it check
			// that both objects are still the same ones before it touches them.
			const quint64 appId = vto_get_qobject_id(app);
			const quint64 stackId = vto_get_qobject_id(stack);
			QStackedWidget *target = stack;
			// The button stays blocked while the window closes.
			vto_async_invoke(app, [app, appId, target, stackId] {
				if (vto_check_qobject_id(app, appId) && vto_check_qobject_id(target, stackId))
					accept_parent_dialog(target, true);
			});
		},
		[self](const vto::http::Reply &reply) {
			log_info(false, k_email_page_module, __FILE__, __LINE__, "login with eamil failed");
			// Both values are taken out of the reply here, because the later call captures them
			// and not the reply.
			const VTOErrorHandler::NetworkData net = VTOLoginDataHandler::emailNetworkData(reply);
			const VTOErrorHandler::ExtraData extra = VTOLoginDataHandler::emailExtraData(reply);
			QCoreApplication *app = QCoreApplication::instance();
			if (!app || !self)
				return;
			const quint64 appId = vto_get_qobject_id(app);
			LoginWithEmailView *page = self;
			const quint64 pageId = vto_get_qobject_id(page);
			vto_async_invoke(app, [app, appId, page, pageId, net, extra] {
				if (vto_check_qobject_id(app, appId) && vto_check_qobject_id(page, pageId))
					page->responseErrorHandler(net, extra);
			});
		});
}

// The button is freed only after showEmailAlert has returned, so the alert comes before another
// attempt.
void LoginWithEmailView::responseErrorHandler(VTOErrorHandler::NetworkData netData,
					      VTOErrorHandler::ExtraData extraData)
{
	VTOLoginDataHandler::showEmailAlert(netData, QStringLiteral("VELTOLoginFailedAgain"), extraData);
	loginBtn->blockSignals(false);
}

// Checks the network first, then the name, so that an offline user is told about the connection
// and not about a service that was not found. Both refusals return before the button is blocked
// and leave it usable.
void LoginWithEmailView::clickZRB2BLogin()
{
	email_page_step(" get B2B service ID Button");
	if (!vto_backend_reachable()) {
		VTOAlertView::warning(this, email_page_text("Alert.Title"), email_page_text("login.check.note.network"),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	const QString name = loginEmailAddressLineEdit->text();
	if (!is_valid_service_name(name)) {
		VTOAlertView::warning(nullptr, email_page_text("Alert.Title"),
				      email_page_text("Zrb2b.Login.Service.No.Found"), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
		return;
	}
	// Blocked first: a refusal may answer before the call returns. Both
	// answers run on the main thread; the page may be gone by then.
	loginBtn->blockSignals(true);
	QPointer<LoginWithEmailView> self(this);
	VTOLoginDataHandler::instance()->getZORPServiceId(
		name,
		[self](const QString &authUrl) {
			// The button stays blocked after this signal. setLoginBtnSignalsBlocked(false), or
			// setting up either form, frees it.
			if (self)
				emit self->getZRB2BAuthUrl(authUrl);
		},
		[self](int, int) {
			// A refused name frees the button for another try, except while the application is
			// closing.
			if (self && !vto_get_app_exiting())
				self->loginBtn->blockSignals(false);
		});
}

// Undoes what showZRB2BServiceInput changed in the widgets: gap, length limit, placeholder, titles
// and hidden parts. It leaves m_zrb2bMode alone; on_loginListBtn_clicked resets that on the way
// out of the B2B form.
void LoginWithEmailView::initEmailLoginView()
{
	loginBtn->blockSignals(false);
	fieldGap->changeSize(20, 10, QSizePolicy::Preferred, QSizePolicy::Fixed);
	loginEmailAddressLineEdit->clear();
	loginEmailAddressLineEdit->setMaxLength(k_email_max_length);
	tipIconBtn->hide();
	// The address has just been emptied, so the button is disabled even if a password is still
	// there. clear sends no textEdited that would do this.
	setLoginBtnStatus(false);
	loginBtn->setDefault(true);
	for (QWidget *widget : std::initializer_list<QWidget *>{loginPasswordLineEdit, loginForgotPasswordBtn,
								loginTipsLabel, label, label_2, loginSeparatorLabel})
		widget->show();
	loginEmailAddressLineEdit->setPlaceholderText(email_page_text("login.email"));
	loginPasswordLineEdit->setPlaceholderText(email_page_text("login.password"));
	// Must follow the loop above, which shows both gap labels; this hides the one that does not
	// suit the language.
	updateBackTipsLayout();
	for (QWidget *widget : std::initializer_list<QWidget *>{loginListBtn, loginListBtn_2, loginBackTipsLabel,
								loginSeparatorLabel, loginForgotPasswordBtn})
		widget->adjustSize();
	loginListBtn->setContentsMargins(0, 0, 0, 0);
	const QString title = email_page_text("login.login.with.email");
	loginWithEmailLabel->setText(title);
	setWindowTitle(title);
	// A layout does not notice that a spacer in it has changed size, so it has to be told to
	// compute again.
	verticalLayout->invalidate();
}

// Only hides, never shows. For ko-KR the row reads button, text, 8-pixel gap, separator; otherwise
// it reads text, button, 4-pixel gap, separator.
void LoginWithEmailView::updateBackTipsLayout()
{
	if (vto_velto_get_locale() == QLatin1String("ko-KR")) {
		loginListBtn->hide();
		label->hide();
	} else {
		loginListBtn_2->hide();
		label_2->hide();
	}
	vto_flush_style(loginEmailAddressLineEdit);
}

void LoginWithEmailView::showZRB2BServiceInput()
{
	loginBtn->blockSignals(false);
	// With the password hidden, its upper gap would add to the one above the button: 10 + 10 = 20
	// pixels. At 0 the field and the button stay 10 apart, as in the e-mail form.
	fieldGap->changeSize(20, 0, QSizePolicy::Preferred, QSizePolicy::Fixed);
	loginEmailAddressLineEdit->clear();
	loginTipsLabel->hide();
	// From here updateLoginBtnAvailable and on_loginBtn_clicked follow the B2B rules.
	m_zrb2bMode = true;
	loginWithEmailLabel->setText(k_zrb2b_title);
	tipIconBtn->show();
	for (QWidget *widget : std::initializer_list<QWidget *>{loginPasswordLineEdit, loginForgotPasswordBtn, label,
								label_2, loginSeparatorLabel})
		widget->hide();
	loginEmailAddressLineEdit->setPlaceholderText(email_page_text("Login.Zrb2b.Service.Name.Placehode"));
	loginEmailAddressLineEdit->setMaxLength(k_service_name_max_length);
	// A push button's size hint ignores the labels laid inside it, so the width is icon + text +
	// 4, the spacing of horizontalLayout_5. An icon of 16 and a text of 120 pixels give 140.
	tipIconBtn->setFixedWidth(tipIcon->width() + QFontMetrics(label_3->font()).horizontalAdvance(label_3->text()) +
				  4);
	setWindowTitle(k_zrb2b_title);
	verticalLayout->invalidate();
}

void LoginWithEmailView::on_loginListBtn_clicked()
{
	email_page_step(" go back loginList Button");
	// The stack is found by page name, so the string has to match the target page's object name.
	set_current_stacked_page(m_pageStack, QStringLiteral("LoginBackgroundView"));
	if (VTOLoginMainView *window = VTOLoginMainView::existing())
		window->setWindowTitle(email_page_text("login.login_cap"));
	// Without this the next click on the login button would still be taken as a service name.
	m_zrb2bMode = false;
}

void LoginWithEmailView::on_loginListBtn_2_clicked()
{
	on_loginListBtn_clicked();
}

void LoginWithEmailView::on_loginForgotPasswordBtn_clicked()
{
	email_page_step(" reset password with email  Button");
	VTOResetPasswordEmailView dialog;
	// exec holds this slot until the dialog closes; its result is not used.
	dialog.exec();
}

void LoginWithEmailView::on_tipIconBtn_clicked()
{
	// The guide has an address per language group, Korean or not. An empty setting is only logged,
	// and the user sees nothing happen.
	const QString page = vto::settings::zrb2bGuideUrl(ui_language_is_korean());
	if (page.isEmpty()) {
		log_warn(false, k_email_page_module, __FILE__, __LINE__, "no cloud-B2B guide page is configured");
		return;
	}
	vto::openWebPage(QUrl(page));
}

bool LoginWithEmailView::eventFilter(QObject *watched, QEvent *event)
{
	// Enter in a field is the button's own clicked: it reaches the login
	// even while the button is disabled and stops while its signals are
	// blocked. Taken here, the key does not also reach the window's default
	// button, which would ask a second time.
	if ((watched == loginEmailAddressLineEdit || watched == loginPasswordLineEdit) &&
	    event->type() == QEvent::KeyPress) {
		const int key = static_cast<QKeyEvent *>(event)->key();
		// Key_Return is the main key, Key_Enter the one on the number pad.
		if (key == Qt::Key_Return || key == Qt::Key_Enter) {
			emit loginBtn->clicked();
			return true;
		}
	}
	// Both labels get the status because they draw the tip, while only the button under them sees
	// the pointer.
	if (watched == tipIconBtn && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
		const char *status = event->type() == QEvent::Enter ? "hover" : "normal";
		for (QWidget *widget : {static_cast<QWidget *>(label_3), static_cast<QWidget *>(tipIcon)}) {
			widget->setProperty("status", status);
			vto_flush_style(widget);
		}
	}
	// Hover events are not consumed, so the button still handles them itself.
	return QFrame::eventFilter(watched, event);
}
