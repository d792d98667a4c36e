/*
 * Asks for an e-mail address and has the login data handler request the reset mail. The text field
 * enables the OK button, OK sends the request, and the two reply callbacks copy what they need and
 * post the rest to the application's loop, where the dialog is touched only if it still exists. On
 * success the session cookie is kept, a notice is shown and the dialog accepts; on failure an
 * alert is shown and OK can be used again.
 */
#include "VTOResetPasswordEmailView.h"

#include "log/log-wrappers.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebfetch/reply.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr const char *k_reset_module = "launcher/login";

QString reset_text(const char *key)
{
	// The context must stay this class name, since Qt looks a translation up by context and key
	// together.
	return QCoreApplication::translate("VTOResetPasswordEmailView", key);
}

void reset_step(const char *control)
{
	vto_ui_step(false, k_reset_module, control, "Click", __FILE__, __LINE__);
}

// Runs fn on the application's loop while the application and the dialog
// both exist.
void post_to_reset_dialog(VTOResetPasswordEmailView *dialog, std::function<void(VTOResetPasswordEmailView *)> fn)
{
	// The dialog has to be alive at the call, as its id is read here. The guard covers the time
	// between posting and running: a pointer alone could not tell a deleted dialog from a living
	// one, so the ids are compared before fn runs.
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || !dialog)
		return;
	const quint64 appId = vto_get_qobject_id(app);
	const quint64 dialogId = vto_get_qobject_id(dialog);
	vto_async_invoke(app, [app, appId, dialog, dialogId, fn = std::move(fn)] {
		if (vto_check_qobject_id(app, appId) && vto_check_qobject_id(dialog, dialogId))
			fn(dialog);
	});
}

} // namespace

VTOResetPasswordEmailView::VTOResetPasswordEmailView(QWidget *parent) : VTODialogView(parent)
{
	vto_set_css(this, {QStringLiteral("VeltoPasswordView")});
	setupUi(content());
	// Connects on_okBtn_clicked and on_cancelBtn_clicked by the object names of the buttons, so it
	// must follow setupUi, and renaming a button there cuts its slot off.
	QMetaObject::connectSlotsByName(this);

	setWindowTitle(QString());
	setResizeEnabled(false);
	setHasHLine(false);
	setHasMinButton(false);
	setMoveInContent(true);
	// The field starts empty, so OK starts disabled. The status property is set along with it
	// because the style sheet is driven by that property; emailEditTextChange keeps the two in
	// step.
	okBtn->setEnabled(false);
	vto_flush_style(okBtn, "status", "disable");
	emailAddressLineEdit->setPlaceholderText(reset_text("login.email"));
	resetPasswordTipsLabel->adjustSize();
	// textEdited reports typing and pasting but not setText, so code that fills the field itself
	// would have to update the OK button too.
	connect(emailAddressLineEdit, &QLineEdit::textEdited, this, &VTOResetPasswordEmailView::emailEditTextChange);
	addMacTopMargin();
}

VTOResetPasswordEmailView::~VTOResetPasswordEmailView() = default;

void VTOResetPasswordEmailView::setupUi(QWidget *form)
{
	// A name that the content widget already has is kept.
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("VTOResetPasswordEmailView"));
	form->resize(366, 357);
	form->setWindowTitle(reset_text("Frame"));
	verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	frame = new QFrame(form);
	frame->setObjectName(QStringLiteral("frame"));
	frame->setFrameShape(QFrame::StyledPanel);
	frame->setFrameShadow(QFrame::Raised);
	verticalLayout_2 = new QVBoxLayout(frame);
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	verticalLayout_2->setSpacing(0);
	verticalLayout_2->setContentsMargins(0, 0, 0, 0);

	forgotPasswordLabel = new QLabel(frame);
	forgotPasswordLabel->setObjectName(QStringLiteral("forgotPasswordLabel"));
	forgotPasswordLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	forgotPasswordLabel->setLayoutDirection(Qt::LeftToRight);
	forgotPasswordLabel->setAlignment(Qt::AlignCenter);
	verticalLayout_2->addWidget(forgotPasswordLabel);
	verticalLayout_2->addItem(new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Fixed));

	horizontalLayout_2 = new QHBoxLayout;
	horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	horizontalLayout_2->setSpacing(0);
	horizontalLayout_2->addItem(new QSpacerItem(25, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	emailAddressLineEdit = new VTOLineEdit(frame);
	emailAddressLineEdit->setObjectName(QStringLiteral("emailAddressLineEdit"));
	emailAddressLineEdit->setMinimumSize(292, 48);
	horizontalLayout_2->addWidget(emailAddressLineEdit);
	horizontalLayout_2->addItem(new QSpacerItem(25, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout_2->addLayout(horizontalLayout_2);
	verticalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

	verticalLayout_3 = new QVBoxLayout;
	verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
	verticalLayout_3->setSpacing(0);
	// The -1 values leave the top and bottom margins at the layout's default; only the sides are
	// fixed.
	verticalLayout_3->setContentsMargins(25, -1, 25, -1);
	resetPasswordTipsLabel = new QLabel(frame);
	resetPasswordTipsLabel->setObjectName(QStringLiteral("resetPasswordTipsLabel"));
	resetPasswordTipsLabel->setMinimumSize(292, 26);
	resetPasswordTipsLabel->setTextFormat(Qt::PlainText);
	resetPasswordTipsLabel->setAlignment(Qt::AlignCenter);
	resetPasswordTipsLabel->setWordWrap(true);
	verticalLayout_3->addWidget(resetPasswordTipsLabel);
	// The one expanding spacer in the column: it takes up spare height and keeps the buttons at
	// the bottom.
	verticalLayout_3->addItem(new QSpacerItem(20, 80, QSizePolicy::Minimum, QSizePolicy::Expanding));
	verticalLayout_2->addLayout(verticalLayout_3);

	horizontalLayout = new QHBoxLayout;
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(10);
	horizontalLayout->setContentsMargins(25, -1, 25, -1);
	okBtn = new QPushButton(frame);
	okBtn->setObjectName(QStringLiteral("okBtn"));
	okBtn->setAutoDefault(true);
	horizontalLayout->addWidget(okBtn);
	cancelBtn = new QPushButton(frame);
	cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
	horizontalLayout->addWidget(cancelBtn);
	verticalLayout_2->addLayout(horizontalLayout);
	verticalLayout_2->addItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Fixed));
	verticalLayout->addWidget(frame);

	forgotPasswordLabel->setText(reset_text("login.forgot.password"));
	resetPasswordTipsLabel->setText(reset_text("login.forgot.password.tips"));
	okBtn->setText(reset_text("OK"));
	cancelBtn->setText(reset_text("Cancel"));
}

void VTOResetPasswordEmailView::emailEditTextChange(const QString &text)
{
	// Any text will do: the back end judges the address.
	const bool filled = !text.isEmpty();
	okBtn->setEnabled(filled);
	vto_flush_style(okBtn, "status", filled ? "enable" : "disable");
}

void VTOResetPasswordEmailView::on_okBtn_clicked()
{
	reset_step("resetPasswordEmail OKButton");
	loginRequest();
	// The button stays enabled but no longer emits clicked, so a second click cannot send a second
	// request. The failure callback lifts the block; after a success the dialog closes with it
	// still set.
	okBtn->blockSignals(true);
}

void VTOResetPasswordEmailView::on_cancelBtn_clicked()
{
	reset_step("resetPasswordEmail CancelButton");
	reject();
}

void VTOResetPasswordEmailView::loginRequest()
{
	VTOLoginDataHandler::instance()->resetPasswordEmailRequest(
		emailAddressLineEdit->text(), this,
		[this](const vto::http::Reply &reply, const QJsonObject &) {
			// The reply is only borrowed for the callback, so the cookie is copied out before the
			// work is posted to the loop.
			const QVariant setCookie = reply.header(QNetworkRequest::SetCookieHeader);
			post_to_reset_dialog(this, [setCookie](VTOResetPasswordEmailView *dialog) {
				// Kept before the notice opens, so the session is stored however long the user
				// leaves the notice standing.
				VTOLoginDataHandler::instance()->keepResetSessionCookie(setCookie);
				log_info(false, k_reset_module, __FILE__, __LINE__,
					 "reset password with email success");
				log_info(false, k_reset_module, __FILE__, __LINE__,
					 "reset password success please check email.");
				VTOAlertView::information(dialog, reset_text("Alert.Title"),
							  reset_text("login.velto.sent.reset.password.link"),
							  QDialogButtonBox::Ok, QDialogButtonBox::Ok);
				// Follows the notice, so exec() answers 1 only after the user has dismissed it.
				dialog->accept();
			});
		},
		[this](const vto::http::Reply &reply) {
			log_info(false, k_reset_module, __FILE__, __LINE__, "reset password with email failed");
			// Both records are taken from the reply now and travel by value, since the posted
			// function runs after this callback has returned.
			const VTOErrorHandler::NetworkData net = VTOLoginDataHandler::emailNetworkData(reply);
			const VTOErrorHandler::ExtraData extra = VTOLoginDataHandler::emailExtraData(reply);
			post_to_reset_dialog(this, [net, extra](VTOResetPasswordEmailView *dialog) {
				VTOLoginDataHandler::showEmailAlert(net, QString(), extra);
				// Comes after the alert call, and makes OK usable for another try with the address
				// still in the field.
				dialog->okBtn->blockSignals(false);
			});
		});
}
