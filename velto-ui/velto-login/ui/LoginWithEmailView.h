#pragma once
// The login window's e-mail page. One form, two modes: the e-mail login
// (address, password, login button) and the cloud-B2B service name, whose
// authorization URL the page hands to the platform view.

#include <host-api/host-api.h>

#include <QFrame>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

class QEvent;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class LoginPasswordLineEdit;
class VTOLineEdit;

class LoginWithEmailView : public QFrame {
	Q_OBJECT

public:
	explicit LoginWithEmailView(QStackedWidget *pageStack, QWidget *parent = nullptr);
	~LoginWithEmailView() override;

	// The e-mail form: the address is cleared, the password kept.
	void initEmailLoginView();
	// The cloud-B2B service-name form. Both are asked for by name by the
	// platform page, which does not know this class.
	Q_INVOKABLE void showZRB2BServiceInput();
	// Blocks or unblocks the login button's signals; returns the state before.
	Q_INVOKABLE bool setLoginBtnSignalsBlocked(bool block);
	bool isZRB2BMode() const { return m_zrb2bMode; }

signals:
	void getZRB2BAuthUrl(const QString &authUrl);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
	void on_loginBtn_clicked();
	void on_loginListBtn_clicked();
	void on_loginListBtn_2_clicked();
	void on_loginForgotPasswordBtn_clicked();
	void on_tipIconBtn_clicked();
	void updateLoginBtnAvailable(const QString &text);
	void responseErrorHandler(VTOErrorHandler::NetworkData netData, VTOErrorHandler::ExtraData extraData);

private:
	void setupUi();
	void retranslateUi();
	void clickEmailLogin();
	void clickZRB2BLogin();
	void loginRequest();
	void updateBackTipsLayout();
	void setLoginBtnStatus(bool enabled);

	QPointer<QStackedWidget> m_pageStack;
	bool m_zrb2bMode = false;

	QGridLayout *gridLayout = nullptr;
	QVBoxLayout *verticalLayout_3 = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QHBoxLayout *horizontalLayout_2 = nullptr;
	QLabel *loginWithEmailLabel = nullptr;
	QHBoxLayout *horizontalLayout_3 = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	VTOLineEdit *loginEmailAddressLineEdit = nullptr;
	QSpacerItem *fieldGap = nullptr;
	LoginPasswordLineEdit *loginPasswordLineEdit = nullptr;
	QPushButton *loginBtn = nullptr;
	QHBoxLayout *horizontalLayout_4 = nullptr;
	QPushButton *tipIconBtn = nullptr;
	QHBoxLayout *horizontalLayout_5 = nullptr;
	QLabel *label_3 = nullptr;
	QLabel *tipIcon = nullptr;
	QLabel *loginTipsLabel = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QToolButton *loginListBtn_2 = nullptr;
	QLabel *loginBackTipsLabel = nullptr;
	QLabel *label_2 = nullptr;
	QToolButton *loginListBtn = nullptr;
	QLabel *label = nullptr;
	QLabel *loginSeparatorLabel = nullptr;
	QToolButton *loginForgotPasswordBtn = nullptr;
};
