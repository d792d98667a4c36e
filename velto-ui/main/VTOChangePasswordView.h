#pragma once
// The modal dialog in which an e-mail account changes its password. exec()
// answers 1 once the back end took the new password or a reset e-mail was
// requested, 0 when the user cancelled or closed it.

#include <libwidgetkit/VTODialogView.h>

#include <libwebfetch/request.h>

#include <memory>
#include <optional>

namespace Ui {
class VTOChangePasswordView;
}

class VTOChangePasswordView : public VTODialogView {
	Q_OBJECT

public:
	// The dialog's own bound on the new password's length.
	static constexpr int k_max_password_length = 20;

	explicit VTOChangePasswordView(QWidget *parent = nullptr);
	~VTOChangePasswordView() override;

private slots:
	void onOkButtonClicked();
	void onCancelButtonClicked();
	void editTextChange(const QString &text);
	void on_forgotPasswordBtn_clicked();

private:
	void sendRequest();
	void requestSucceeded();
	void requestFailed(int statusCode, int networkError, const QByteArray &body, const QString &urlPath);

	std::unique_ptr<Ui::VTOChangePasswordView> ui;
	// The request running now; ended when the dialog ends first.
	std::optional<vto::http::Request> pending;
	bool ended = false;
};
