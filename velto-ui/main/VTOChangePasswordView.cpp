#include "VTOChangePasswordView.h"
#include "ui_VTOChangePasswordView.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "velto-login/VTOLoginCommon.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/ui/VTOResetPasswordEmailView.h"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>

namespace {

constexpr const char *k_password_module = "launcher/login";

QString password_text(const char *key)
{
	return QCoreApplication::translate("VTOChangePasswordView", key);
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
	pending = VTOLoginDataHandler::instance()->changePasswordRequest(
		ui->currentPasswordLineEdit->text(), ui->newPasswordLineEdit->text(), this,
		[this] { requestSucceeded(); },
		[this](int statusCode, int networkError, const QByteArray &body, const QString &urlPath) {
			requestFailed(statusCode, networkError, body, urlPath);
		});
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
