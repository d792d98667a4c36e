#pragma once
// The dialog that asks the back end to mail a password-reset link. exec()
// answers 1 once the link went out and the user dismissed the notice, 0
// when the user cancelled or closed it.

#include <libwidgetkit/VTODialogView.h>

class QHBoxLayout;
class QLabel;
class QFrame;
class QPushButton;
class QVBoxLayout;
class VTOLineEdit;

class VTOResetPasswordEmailView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOResetPasswordEmailView(QWidget *parent = nullptr);
	~VTOResetPasswordEmailView() override;

private slots:
	void on_okBtn_clicked();
	void on_cancelBtn_clicked();
	void emailEditTextChange(const QString &text);

private:
	void setupUi(QWidget *form);
	void loginRequest();

	QVBoxLayout *verticalLayout = nullptr;
	QFrame *frame = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QLabel *forgotPasswordLabel = nullptr;
	QHBoxLayout *horizontalLayout_2 = nullptr;
	VTOLineEdit *emailAddressLineEdit = nullptr;
	QVBoxLayout *verticalLayout_3 = nullptr;
	QLabel *resetPasswordTipsLabel = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QPushButton *okBtn = nullptr;
	QPushButton *cancelBtn = nullptr;
};
