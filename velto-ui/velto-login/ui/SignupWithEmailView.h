#pragma once
// The login window's sign-up page: an e-mail address, a nickname and a
// password make an account that is signed in at once, and the login dialog
// ends with 1. Below the form, the social logins of the platform page as a
// row of icons. When the back end wants the terms accepted first, the terms
// dialog runs and the sign-up is sent again.

#include <host-api/host-api.h>

#include <QFrame>
#include <QPointer>

class LoginPasswordLineEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VTOLineEdit;

class SignupWithEmailView : public QFrame {
	Q_OBJECT

public:
	// pageStack: the login window's stack, not owned.
	explicit SignupWithEmailView(QStackedWidget *pageStack, QWidget *parent = nullptr);
	~SignupWithEmailView() override;

	// Sends the form as typed; agreement goes with it.
	void signupRequest(bool agreement);

	// The longest nickname and password the fields keep.
	static constexpr int k_max_length = 20;

public slots:
	void on_createNewAccountBtn_clicked();
	void on_signLoginBtn_clicked();
	void on_signLoginBtn_2_clicked();
	void updateCreateNewAccountBtnAvailable(const QString &);

private:
	void buildForm();
	void buildSocialRow();
	void onSignupFailed(const VTOErrorHandler::NetworkData &netData, const VTOErrorHandler::ExtraData &extraData);
	void goBack();

	QPointer<QStackedWidget> m_pageStack;

	QGridLayout *gridLayout = nullptr;
	QVBoxLayout *verticalLayout_3 = nullptr;
	QHBoxLayout *horizontalLayout_3 = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QLabel *signUpWithEmailLabel = nullptr;
	VTOLineEdit *signEmailAddressLineEdit = nullptr;
	VTOLineEdit *signUsernameLineEdit = nullptr;
	LoginPasswordLineEdit *lineEdit = nullptr;
	QPushButton *createNewAccountBtn = nullptr;
	QHBoxLayout *horizontalLayout_5 = nullptr;
	QLabel *signTipsLabel = nullptr;
	QVBoxLayout *verticalLayout_4 = nullptr;
	QLabel *signupWithLabel = nullptr;
	QHBoxLayout *horizontalLayout_4 = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QHBoxLayout *horizontalLayout_2 = nullptr;
	QToolButton *signLoginBtn_2 = nullptr;
	QLabel *signBackToLabel = nullptr;
	QToolButton *signLoginBtn = nullptr;
};
