#include "VTOChangePasswordView.h"
#include "ui_VTOChangePasswordView.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "main-window-services.hpp"
#include "velto-login/VTOLoginCommon.h"
#include "velto-login/ui/VTOResetPasswordEmailView.h"

#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QNetworkReply>

namespace {

constexpr const char *k_password_module = "launcher/login";

QString password_text(const char *key)
{
	return QCoreApplication::translate("VTOChangePasswordView", key);
}

// Runs fn on the application's loop while the application and the dialog
// both exist.
void post_to_password_dialog(VTOChangePasswordView *dialog, std::function<void()> fn)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || !dialog)
		return;
	const quint64 appId = vto_get_qobject_id(app);
	const quint64 dialogId = vto_get_qobject_id(dialog);
	vto_async_invoke(app, [app, appId, dialog, dialogId, fn = std::move(fn)] {
		if (vto_check_qobject_id(app, appId) && vto_check_qobject_id(dialog, dialogId))
			fn();
	});
}

// No cookie of the process-wide jar goes along, and the answer's stay out
// of it: the request carries the session cookie alone.
void password_own_cookies_only(QNetworkRequest &request)
{
	request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
	request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

} // namespace

VTOChangePasswordView::VTOChangePasswordView(QWidget *parent) : VTODialogView(parent), ui(new Ui::VTOChangePasswordView)
{
	ui->setupUi(content());
	QMetaObject::connectSlotsByName(this);

	setWindowTitle(QString());
	setResizeEnabled(false);
	setHasHLine(false);
	setHasMinButton(false);
	setMoveInContent(true);

	connect(ui->currentPasswordLineEdit, &QLineEdit::textEdited, this, &VTOChangePasswordView::editTextChange);
	connect(ui->newPasswordLineEdit, &QLineEdit::textEdited, this, &VTOChangePasswordView::editTextChange);
	connect(ui->okBtn, &QPushButton::clicked, this, &VTOChangePasswordView::onOkButtonClicked);
	connect(ui->cancelBtn, &QPushButton::clicked, this, &VTOChangePasswordView::onCancelButtonClicked);
	// Cancel, the close button and Escape all end here: a reply still on
	// its way is dropped.
	connect(this, &QDialog::finished, this, [this] {
		ended = true;
		if (pending)
			pending->abort();
		pending.reset();
	});

	ui->currentPasswordLineEdit->setPlaceholderText(password_text("login.old.password"));
	ui->newPasswordLineEdit->setPlaceholderText(password_text("login.new.password"));

	ui->okBtn->setEnabled(false);
	ui->okBtn->setProperty("status", false);
}

VTOChangePasswordView::~VTOChangePasswordView()
{
	if (pending)
		pending->abort();
}

void VTOChangePasswordView::editTextChange(const QString &)
{
	const bool filled =
		!ui->currentPasswordLineEdit->text().isEmpty() && !ui->newPasswordLineEdit->text().isEmpty();
	ui->okBtn->setEnabled(filled);
	vto_flush_style(ui->okBtn, "status", filled);
}

void VTOChangePasswordView::onOkButtonClicked()
{
	if (pending)
		return;
	const QString newPassword = ui->newPasswordLineEdit->text();
	if (newPassword.size() > k_max_password_length || !is_valid_password(newPassword)) {
		ui->changepasswordTipsLabel->setText(password_text("login.velto.error.invalid.password"));
		return;
	}
	sendRequest();
	ui->okBtn->blockSignals(true);
}

void VTOChangePasswordView::sendRequest()
{
	const QUrl url(VTONetUrlValues::VTO_CHANGE_PASSWORD_ACT().arg(vto_get_gpop_connection().apiBase));
	if (!vto_is_safe_for_secrets(url)) {
		log_error(false, k_password_module, __FILE__, __LINE__,
			  "change password not sent: its address is neither https nor on this machine");
		// Shown as a failed request, so the user sees why nothing happened.
		QMetaObject::invokeMethod(
			this,
			[this, path = url.path()] {
				requestFailed(0, int(QNetworkReply::ProtocolUnknownError), QByteArray(), path);
			},
			Qt::QueuedConnection);
		return;
	}

	const QJsonObject body{{"oldPw", ui->currentPasswordLineEdit->text()},
			       {"newPw", ui->newPasswordLineEdit->text()}};
	const QString urlPath = url.path();
	vto::http::Request request;
	// withLog without text: the masked URL stands for the request; neither
	// the body (the passwords) nor the cookie is part of the record.
	request.method(vto::http::Request::Put)
		.hmacUrl(url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.cookie(QStringLiteral("QUIB_SES=") + VTOLoginUserInfo::instance()->getToken())
		.body(body)
		.jsonContentType()
		.additional(password_own_cookies_only)
		.withLog()
		.receiver(this)
		.workInMainThread()
		.timeout(veltoNetRequestTimeout())
		.checkResult([](const vto::http::Reply &reply) { return reply.statusCode() == 200; })
		.okResult([this, urlPath](const vto::http::Reply &reply) {
			// An accepted status without a JSON answer is no confirmation.
			if (!reply.json()) {
				const int status = reply.statusCode();
				const QByteArray data = reply.data();
				post_to_password_dialog(this, [this, status, data, urlPath] {
					requestFailed(status, int(QNetworkReply::NoError), data, urlPath);
				});
				return;
			}
			post_to_password_dialog(this, [this] { requestSucceeded(); });
		})
		.failResult([this, urlPath](const vto::http::Reply &reply) {
			const int status = reply.statusCode();
			const int error = int(reply.error());
			const QByteArray data = reply.data();
			post_to_password_dialog(this, [this, status, error, data, urlPath] {
				requestFailed(status, error, data, urlPath);
			});
		});
	pending = request;
	vto::http::request(request);
}

void VTOChangePasswordView::requestSucceeded()
{
	pending.reset();
	if (ended)
		return;
	log_info(false, k_password_module, __FILE__, __LINE__, "change password success.");
	done(1);
	ui->okBtn->blockSignals(false);
}

void VTOChangePasswordView::requestFailed(int statusCode, int networkError, const QByteArray &body,
					  const QString &urlPath)
{
	pending.reset();
	if (ended)
		return;
	log_info(false, k_password_module, __FILE__, __LINE__, "change password failed: status %d, network error %d",
		 statusCode, networkError);
	VTOErrorHandler::ExtraData extra;
	extra.phase = QString::fromLatin1(VTOErrPhaseLogin);
	extra.urlPath = urlPath;
	VTOErrorHandler::instance()->showAlert({statusCode, networkError, body}, QStringLiteral("Email"), QString(),
					       extra, nullptr);
	ui->okBtn->blockSignals(false);
}

void VTOChangePasswordView::onCancelButtonClicked()
{
	vto_ui_step(false, k_password_module, "changepassword cancel_Button", "Click", __FILE__, __LINE__);
	done(0);
}

void VTOChangePasswordView::on_forgotPasswordBtn_clicked()
{
	vto_ui_step(false, k_password_module, " reset password with email  Button", "Click", __FILE__, __LINE__);
	VTOResetPasswordEmailView reset(this);
	reset.setObjectName(QStringLiteral("VTOResetPasswordEmailView"));
	if (reset.exec() == 1)
		done(1);
}
