#pragma once
// The page on which the user picks the platform to sign in with: one button
// per login platform of the configuration and the login policy, e-mail
// login and sign-up. Google signs in in the system browser through a
// loopback listener; the other platforms in an embedded browser dialog.

#include <QJsonObject>
#include <QList>
#include <QNetworkCookie>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QPushButton;
class QScrollArea;
class QToolButton;
class QLabel;
class QVBoxLayout;
class VTOLoginRedirectListener;

struct LoginPlatformEntry {
	QString name;
	QJsonObject policy;
	int type = -1;
};

class VTOSelectLoginPlatformView : public QWidget {
	Q_OBJECT

public:
	enum VELTOLOGINTYPE {
		Facebook = 1,
		Google = 2,
		Twitch = 3,
		TORVU = 4,
		LINE = 5,
		TORVU_Cloud_B2B = 6,
	};
	Q_ENUM(VELTOLOGINTYPE)

	using GoogleCallback = std::function<void(bool ok, const QJsonObject &result)>;

	explicit VTOSelectLoginPlatformView(QWidget *parent = nullptr);
	~VTOSelectLoginPlatformView() override;

	// The stack of the login container, not owned; null leaves it unchanged.
	void setPageStack(QStackedWidget *stack);
	QStackedWidget *pageStack() const { return m_pageStack; }

	// Starts the login for type when button is clicked.
	void snsLoginHandler(int type, const QPushButton *button);
	// A button of another page that starts this page's sign-in of that name
	// (the sign-up page's row) is as available as this page's own, and says
	// why not in the same words.
	void followAvailability(const QString &name, QPushButton *other);
	// The embedded-browser login; true when the user is signed in.
	bool loginWithAccount(int type, const QWidget *parent);
	// The cloud-B2B login: the policy's service name, else the e-mail
	// page's service-name input.
	void selectB2BLogin(int type);
	QString b2bLoginUrl() const { return m_b2bLoginUrl; }

	// Google in the system browser; callback runs when the redirect was
	// handled (false without a code, a matching state or a login).
	void loginWithGoogle(GoogleCallback callback);
	// The running listener's address ("127.0.0.1:<port>") and state; empty
	// while none runs.
	QString loopbackAddress() const { return m_loopbackAddress; }
	QString loopbackState() const;
	// Google's authorization page for the running listener.
	QUrl googleAuthorizationUrl() const;

	QString currentLoginPlatform() const { return m_currentPlatform; }
	QList<LoginPlatformEntry> platforms() const { return m_platforms; }
	// The view's entry of that exact name: its policy and type ({} and 0 when none).
	std::pair<QJsonObject, int> findLoginPlatform(const QString &name) const;

	// Only a URL whose scheme, host and path are the callback's ends a
	// browser login; https, or http on the loopback only.
	static bool isLoginCallbackUrl(const QString &url, const QString &callbackUrl);
	static bool isAccessDenied(const QString &url);
	// The key text of a login type; null for a value that is no key.
	static QString loginTypeKey(int type);
	// The login type of a platform name (blanks as "_"); -1 for none.
	static int loginTypeOf(const QString &name);
	// The policy's downloaded image when iconFile names one inside the
	// policy library, else the built-in one of the platform, else the default.
	static QString loginButtonIconPath(const QString &lowerName, const QString &iconFile);
	// The platforms of the configuration with the policy's objects (made once
	// per process).
	static QList<LoginPlatformEntry> loginPlatformList();
	// Made again from the configuration and policy of now (tests).
	static void resetLoginPlatformListForTesting();
	static QPushButton *createLoginButton(const QString &name, const QJsonObject &policy, bool signUp);
	// Ends the first dialog above widget with 1 when ok.
	static void acceptLoginDialog(QWidget *widget, bool ok);

public slots:
	// The cloud-B2B login in the browser with the service's authorize URL;
	// the e-mail page's getZRB2BAuthUrl(QString) leads here.
	void onB2BAuthUrl(const QString &url);

private slots:
	void on_defaultLoginWithEmailBtn_clicked();
	void on_defaultSignupBtn_clicked();

private:
	void initUi();
	void connectEmailPage();
	QWidget *emailPage() const;
	void onLoginClicked(int type, const QPushButton *button);
	bool startLoopbackListener(const QString &path, GoogleCallback callback);
	QByteArray answerLoopbackRequest(const QUrl &url, const GoogleCallback &callback);
	void finishGoogleLogin(const QString &address, const QString &code, const QString &message,
			       const QByteArray &verifier, const GoogleCallback &callback);
	bool networkAvailable(bool backendOnly = false);
	// In the login window: this platform's sign-in cannot be used here.
	void showSignInUnavailable(const QString &platform);
	// The back end's path of a social sign-in, empty for a type it has none of.
	static QString snsPath(int type);
	// Why the button of a social sign-in cannot sign in here, as far as the
	// settings and the back end's announced callbacks tell; empty when it may.
	QString signInMissing(int type, const QString &name) const;
	// Disables a button whose sign-in cannot run, its tooltip saying why.
	static void markUnavailable(QPushButton *button, const QString &why);
	// Asks the back end for each social sign-in it may offer; one it does
	// not offer is marked unavailable when the answer comes.
	void askBackEndForSignIns();

	QPointer<QStackedWidget> m_pageStack;
	QPointer<VTOLoginRedirectListener> m_listener;
	QString m_loopbackAddress;
	QString m_currentPlatform;
	QList<LoginPlatformEntry> m_platforms;
	QString m_b2bLoginUrl;

	QScrollArea *platformButtonsScrollArea = nullptr;
	QVBoxLayout *snsLoginButtonLayout = nullptr;
	QPushButton *defaultLoginWithEmailBtn = nullptr;
	QLabel *defaultNotAMemberLabel = nullptr;
	QToolButton *defaultSignupBtn = nullptr;
};
