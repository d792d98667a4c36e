/*
 * Runs the sign-up page: three fields, a create button and a row of icons for the other login
 * platforms. Typing updates the button and cuts text that is too long; a click or Enter checks
 * address and password and sends the request. The button's signals stay blocked from sending until
 * the answer has been handled, and every failure path either unblocks them or sends again. A
 * failure may first ask for the terms, or offer the login page when the address is taken. A
 * success saves the account and closes the surrounding dialog.
 */
#include "SignupWithEmailView.h"

#include "LoginBackgroundView.h"
#include "LoginPasswordLineEdit.h"
#include "LoginWithEmailView.h"
#include "VTOSelectLoginPlatformView.h"
#include "VTOTermsOfAgreeView.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_signup_page_module = "launcher/login";
// The back end wants the terms accepted before it makes the account.
constexpr int k_signup_terms_needed = 10000;
// The alert of an address that already has an account.
constexpr int k_signup_address_taken = 25005;

void signup_ui_step(const char *control)
{
	vto_ui_step(false, k_signup_page_module, control, "Click", __FILE__, __LINE__);
}

// The first k_max_length characters, a surrogate pair kept whole.
QString signup_cut(const QString &text)
{
	// The text must be longer than k_max_length, which the caller has checked; a shorter one would
	// make at() read past the end. With a limit of 4, "abc" plus an emoji has 5 units, and unit 4
	// is the emoji's first half, so the result is "abc".
	qsizetype length = SignupWithEmailView::k_max_length;
	if (text.at(length - 1).isHighSurrogate())
		--length;
	return text.left(length);
}

// A fixed vertical gap. The layout it is added to takes ownership, as it does with signup_side.
QSpacerItem *signup_gap(int height)
{
	return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// A stretching side piece; one on each side of a row keeps the content centred.
QSpacerItem *signup_side(int width, int height = 20)
{
	return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

SignupWithEmailView::SignupWithEmailView(QStackedWidget *pageStack, QWidget *parent)
	: QFrame(parent), m_pageStack(pageStack)
{
	buildForm();
	// Needs the object names set in buildForm, and matches the slots named on_<object
	// name>_clicked to them.
	QMetaObject::connectSlotsByName(this);

	createNewAccountBtn->setEnabled(false);
	vto_flush_style(createNewAccountBtn, "status", QStringLiteral("disable"));

	// Fills the horizontalLayout that buildForm has left empty, so it cannot come earlier.
	buildSocialRow();

	// The login button exists on both sides of the "back to" text. Korean puts it before the text,
	// other languages after it.
	if (vto_velto_get_locale() == QLatin1String("ko-KR"))
		signLoginBtn->hide();
	else
		signLoginBtn_2->hide();

	for (QLineEdit *field : {static_cast<QLineEdit *>(signEmailAddressLineEdit),
				 static_cast<QLineEdit *>(signUsernameLineEdit), static_cast<QLineEdit *>(lineEdit)}) {
		// Only typing sends textEdited, so the setText calls inside the slot do not call it again.
		connect(field, &QLineEdit::textEdited, this, &SignupWithEmailView::updateCreateNewAccountBtnAvailable);
		// Through the button's own signal, so that Enter works while the
		// button is disabled and not while its signals are blocked.
		connect(field, &QLineEdit::returnPressed, createNewAccountBtn,
			[button = createNewAccountBtn] { emit button->clicked(); });
	}

	signEmailAddressLineEdit->setPlaceholderText(lookup_text("login.email"));
	signUsernameLineEdit->setPlaceholderText(lookup_text("login.nickname"));
	lineEdit->setPlaceholderText(lookup_text("login.password"));
	signLoginBtn->adjustSize();
	signLoginBtn_2->adjustSize();
	signBackToLabel->adjustSize();
}

SignupWithEmailView::~SignupWithEmailView() = default;

void SignupWithEmailView::buildForm()
{
	setObjectName(QStringLiteral("SignupWithEmailView"));
	resize(773, 442);
	setWindowTitle(QStringLiteral("Form"));

	gridLayout = new QGridLayout(this);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));
	gridLayout->setSpacing(0);
	gridLayout->setContentsMargins(0, 0, 0, 0);
	verticalLayout_3 = new QVBoxLayout();
	verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
	verticalLayout_3->setSpacing(0);

	horizontalLayout_3 = new QHBoxLayout();
	horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
	horizontalLayout_3->setSpacing(0);
	horizontalLayout_3->addItem(signup_side(219));
	verticalLayout = new QVBoxLayout();
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	signUpWithEmailLabel = new QLabel(lookup_text("login.sign.up.with.email"), this);
	signUpWithEmailLabel->setObjectName(QStringLiteral("signUpWithEmailLabel"));
	verticalLayout->addWidget(signUpWithEmailLabel);
	verticalLayout->addItem(signup_gap(20));
	signEmailAddressLineEdit = new VTOLineEdit(this);
	signEmailAddressLineEdit->setObjectName(QStringLiteral("signEmailAddressLineEdit"));
	signEmailAddressLineEdit->setMinimumSize(270, 48);
	verticalLayout->addWidget(signEmailAddressLineEdit);
	verticalLayout->addItem(signup_gap(8));
	signUsernameLineEdit = new VTOLineEdit(this);
	signUsernameLineEdit->setObjectName(QStringLiteral("signUsernameLineEdit"));
	signUsernameLineEdit->setMinimumSize(270, 48);
	verticalLayout->addWidget(signUsernameLineEdit);
	verticalLayout->addItem(signup_gap(8));
	lineEdit = new LoginPasswordLineEdit(this);
	lineEdit->setObjectName(QStringLiteral("lineEdit"));
	lineEdit->setMinimumSize(270, 48);
	verticalLayout->addWidget(lineEdit);
	verticalLayout->addItem(signup_gap(8));
	createNewAccountBtn = new QPushButton(lookup_text("login.create.new.account"), this);
	createNewAccountBtn->setObjectName(QStringLiteral("createNewAccountBtn"));
	createNewAccountBtn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	createNewAccountBtn->setMinimumSize(270, 48);
	createNewAccountBtn->setAutoDefault(true);
	createNewAccountBtn->setDefault(true);
	verticalLayout->addWidget(createNewAccountBtn);
	verticalLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
	horizontalLayout_3->addLayout(verticalLayout);
	horizontalLayout_3->addItem(signup_side(219));
	verticalLayout_3->addLayout(horizontalLayout_3);

	horizontalLayout_5 = new QHBoxLayout();
	horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
	horizontalLayout_5->addItem(signup_side(75));
	signTipsLabel = new QLabel(this);
	signTipsLabel->setObjectName(QStringLiteral("signTipsLabel"));
	signTipsLabel->setMinimumSize(580, 26);
	signTipsLabel->setAlignment(Qt::AlignCenter);
	horizontalLayout_5->addWidget(signTipsLabel);
	horizontalLayout_5->addItem(signup_side(75));
	verticalLayout_3->addLayout(horizontalLayout_5);

	verticalLayout_4 = new QVBoxLayout();
	verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
	verticalLayout_4->setSpacing(0);
	verticalLayout_4->setContentsMargins(-1, -1, -1, 0);
	verticalLayout_4->addItem(signup_gap(44));
	signupWithLabel = new QLabel(this);
	signupWithLabel->setObjectName(QStringLiteral("signupWithLabel"));
	signupWithLabel->setAlignment(Qt::AlignHCenter);
	verticalLayout_4->addWidget(signupWithLabel, 0, Qt::AlignHCenter);
	verticalLayout_3->addLayout(verticalLayout_4);

	horizontalLayout_4 = new QHBoxLayout();
	horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
	horizontalLayout_4->setSpacing(0);
	horizontalLayout_4->addItem(signup_side(194));
	verticalLayout_2 = new QVBoxLayout();
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	verticalLayout_2->setSpacing(0);
	verticalLayout_2->addItem(signup_gap(15));
	// Stays empty here; buildSocialRow adds one icon per platform.
	horizontalLayout = new QHBoxLayout();
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(18);
	verticalLayout_2->addLayout(horizontalLayout);
	verticalLayout_2->addItem(signup_gap(33));
	horizontalLayout_2 = new QHBoxLayout();
	horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	horizontalLayout_2->setSpacing(0);
	horizontalLayout_2->addItem(signup_side(95));
	signLoginBtn_2 = new QToolButton(this);
	signLoginBtn_2->setObjectName(QStringLiteral("signLoginBtn_2"));
	signLoginBtn_2->setText(lookup_text("login.login"));
	signLoginBtn_2->setToolButtonStyle(Qt::ToolButtonTextOnly);
	signLoginBtn_2->setAutoRaise(true);
	horizontalLayout_2->addWidget(signLoginBtn_2);
	signBackToLabel = new QLabel(lookup_text("login.back.to"), this);
	signBackToLabel->setObjectName(QStringLiteral("signBackToLabel"));
	signBackToLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
	horizontalLayout_2->addWidget(signBackToLabel);
	signLoginBtn = new QToolButton(this);
	signLoginBtn->setObjectName(QStringLiteral("signLoginBtn"));
	signLoginBtn->setText(lookup_text("login.login"));
	signLoginBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
	signLoginBtn->setAutoRaise(true);
	horizontalLayout_2->addWidget(signLoginBtn);
	horizontalLayout_2->addItem(signup_side(95));
	verticalLayout_2->addLayout(horizontalLayout_2);
	verticalLayout_2->addItem(signup_gap(40));
	horizontalLayout_4->addLayout(verticalLayout_2);
	horizontalLayout_4->addItem(signup_side(194, 10));
	verticalLayout_3->addLayout(horizontalLayout_4);

	gridLayout->addLayout(verticalLayout_3, 0, 0, 1, 1);
}

// The icons get their behaviour from the platform view inside LoginBackgroundView. That page must
// therefore already be in the stack when this one is constructed, since the search is not repeated
// later.
void SignupWithEmailView::buildSocialRow()
{
	// The platform page starts the logins; without it the icons only show.
	VTOSelectLoginPlatformView *select = nullptr;
	if (m_pageStack) {
		if (auto *background = m_pageStack->findChild<LoginBackgroundView *>(
			    QStringLiteral("LoginBackgroundView"), Qt::FindChildrenRecursively))
			select = background->findChild<VTOSelectLoginPlatformView *>();
	}
	for (const LoginPlatformEntry &entry : VTOSelectLoginPlatformView::loginPlatformList()) {
		// Created without a parent; adding it to a layout that already belongs to this page makes
		// the page its owner.
		QPushButton *button = VTOSelectLoginPlatformView::createLoginButton(entry.name, entry.policy, true);
		horizontalLayout->addWidget(button);
		if (select) {
			select->snsLoginHandler(entry.type, button);
			select->followAvailability(entry.name, button);
		}
	}
}

// Reads the fields and ignores its argument, so onSignupFailed can call it with an empty string.
// Each edit changes one field, which is why one cut per call is enough.
void SignupWithEmailView::updateCreateNewAccountBtnAvailable(const QString &)
{
	const bool ready = !signEmailAddressLineEdit->text().isEmpty() && !signUsernameLineEdit->text().isEmpty() &&
			   !lineEdit->text().isEmpty();
	createNewAccountBtn->setEnabled(ready);
	vto_flush_style(createNewAccountBtn, "status", ready ? QStringLiteral("enable") : QStringLiteral("disable"));

	if (signUsernameLineEdit->text().size() > k_max_length) {
		// The user sees the surplus text vanish at once, with the message as the reason. The
		// message stays until the next edit that keeps within the limit.
		signUsernameLineEdit->setText(signup_cut(signUsernameLineEdit->text()));
		signTipsLabel->setText(lookup_text("login.velto.error.invalid.nickname"));
	} else if (lineEdit->text().size() > k_max_length) {
		lineEdit->setText(signup_cut(lineEdit->text()));
		signTipsLabel->setText(lookup_text("login.velto.error.invalid.password"));
	} else {
		// Also removes an error left by the last click as soon as the user types again.
		signTipsLabel->clear();
	}
}

// Checks the address before the password and shows one message at a time. A failed check returns
// before the block is set, so the button stays usable.
void SignupWithEmailView::on_createNewAccountBtn_clicked()
{
	signup_ui_step(" create new account button");
	if (!is_valid_email(signEmailAddressLineEdit->text())) {
		signTipsLabel->setText(lookup_text("login.velto.error.invalid.email"));
		return;
	}
	if (!is_valid_password(lineEdit->text())) {
		signTipsLabel->setText(lookup_text("login.velto.error.invalid.password"));
		return;
	}
	signTipsLabel->clear();
	// Until the answer is handled, clicks and Enter send nothing more.
	createNewAccountBtn->blockSignals(true);
	// Sent after blocking, so that even an immediate failure finds the block in place and can lift
	// it.
	signupRequest(true);
}

// Reads the fields at the moment of sending, so the second request after the terms needs no stored
// copy. Both callers pass true for agreement.
void SignupWithEmailView::signupRequest(bool agreement)
{
	VTOLoginDataHandler::instance()->sendEmailSignup(
		signEmailAddressLineEdit->text(), signUsernameLineEdit->text(), lineEdit->text(), agreement, this,
		[this](const QJsonObject &reply, const QVariant &setCookie) {
			// Saved before the dialog closes. The button is not unblocked on this path, as the
			// window is on its way out.
			VTOLoginDataHandler::instance()->saveEmailSignup(reply, setCookie);
			accept_parent_dialog(m_pageStack, true);
		},
		[this](const VTOErrorHandler::NetworkData &netData, const VTOErrorHandler::ExtraData &extraData) {
			onSignupFailed(netData, extraData);
		});
}

void SignupWithEmailView::onSignupFailed(const VTOErrorHandler::NetworkData &netData,
					 const VTOErrorHandler::ExtraData &extraData)
{
	log_info(false, k_signup_page_module, __FILE__, __LINE__, "velto sign failed");
	// A body that is not a JSON object gives an empty one, and code becomes 0, which leads to the
	// general alert. Going through QVariant accepts the code as a number or as a string of digits.
	const QJsonObject reply = QJsonDocument::fromJson(netData.body).object();
	const int code = reply.value(QLatin1String("code")).toVariant().toInt();
	// The dialog and the alert below may let other events run while they are open, and the page
	// can be destroyed in that time. The pointer is checked after each of them before a member is
	// used.
	QPointer<SignupWithEmailView> self(this);

	if (code == k_signup_terms_needed) {
		VTOTermsOfAgreeView terms;
		terms.initView(QString());
		const int agreed = terms.exec();
		if (!self)
			return;
		if (agreed == 1) {
			// The same form again; the button waits for this answer too.
			signupRequest(true);
			return;
		}
		// Terms refused: the form keeps its text and can be sent again.
		createNewAccountBtn->blockSignals(false);
		return;
	}

	const VTOErrorHandler::RetData result =
		VTOErrorHandler::instance()->showAlert(netData, QStringLiteral("Email"), QString(), extraData, nullptr);
	if (!self)
		return;
	// This compares the code that showAlert returns, not the one read from the reply above.
	if (result.errorCode == k_signup_address_taken) {
		if (result.clickedBtn == QDialogButtonBox::Ok) {
			// The cast gives null if no such page was found, and then the form is left as it is.
			if (auto *page = qobject_cast<LoginWithEmailView *>(
				    set_current_stacked_page(m_pageStack, QStringLiteral("LoginWithEmailView"))))
				page->initEmailLoginView();
		} else {
			lineEdit->clear();
			signEmailAddressLineEdit->clear();
			signUsernameLineEdit->clear();
			// clear sends no textEdited, so the button would otherwise stay enabled over three
			// empty fields.
			updateCreateNewAccountBtnAvailable(QString());
			signEmailAddressLineEdit->setFocus();
		}
	}
	// Reached after every alert, whatever was clicked, so a failed sign-up never leaves the button
	// dead.
	createNewAccountBtn->blockSignals(false);
}

// Shared by the two login buttons, of which one is visible. The fields keep their text for a later
// return to this page.
void SignupWithEmailView::goBack()
{
	signup_ui_step(" go back snsLogin Button");
	set_current_stacked_page(m_pageStack, QStringLiteral("LoginBackgroundView"));
}

void SignupWithEmailView::on_signLoginBtn_clicked()
{
	goBack();
}

void SignupWithEmailView::on_signLoginBtn_2_clicked()
{
	goBack();
}
