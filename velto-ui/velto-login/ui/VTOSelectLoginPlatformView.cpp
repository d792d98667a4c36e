/*
 * Offers the sign-ins the back end lists and carries a click through to a signed-in account. The
 * platform list and its policies become buttons, and those whose sign-in is not set up or not
 * offered are disabled. A click then takes one of three ways: Google through the system browser
 * and a loopback listener, B2B through a service URL, and the others through the gateway in an
 * embedded browser. The B2B and gateway ways meet in loginWithAccount, and a login that worked
 * closes the dialog around the page stack. m_currentPlatform carries the clicked name between
 * these steps.
 */
#include "VTOSelectLoginPlatformView.h"

#include "LoginCustomButton.h"
#include "LoginWithEmailView.h"
#include "VTOTermsOfAgreeView.h"
#include "login-web-pages.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "common/VTOWebPageOpener.h"
#include "frontend-api/VTOGpopData.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "velto-login/VTOLoginCommon.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/VTOLoginRedirectListener.h"

#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libbasekit/url-safety.h>
#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>
#include <libwebview/browser.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

constexpr const char *k_module = "launcher/login";
constexpr const char *k_init_module = "launcher/init";
constexpr const char *k_google_module = "frontend-plugins/google-login";
const QString k_google_callback_path = QStringLiteral("/oauth2/callback/google");
const QString k_policy_library = QStringLiteral("VeltoCast/resources/library/Library_Policy_PC");

std::optional<QList<LoginPlatformEntry>> &platform_cache()
{
	// The optional tells a list not read yet from one that was read and is empty; the empty one
	// counts as cached too.
	static std::optional<QList<LoginPlatformEntry>> cache;
	return cache;
}

// The page, read once per process (again while it stayed empty), with the
// UI language put in.
QByteArray local_page(const QString &fileName)
{
	static QMap<QString, QString> cache;
	// A reference into the map, so filling page below also fills the cache. A file that cannot be
	// opened leaves the entry empty, and the answer is then empty as well.
	QString &page = cache[fileName];
	if (page.isEmpty()) {
		QFile file(loginLocalPagePath(fileName));
		if (file.open(QIODevice::ReadOnly))
			page = QString::fromUtf8(file.readAll());
	}
	// The language goes into a copy. The cached text keeps its $(lang) mark, so a later call can
	// fill in another language.
	QString filled = page;
	filled.replace(QLatin1String("$(lang)"), localeLanguage());
	return filled.toUtf8();
}

void ui_step(const QString &control)
{
	// Held in a variable so that the bytes live as long as the pointer passed on the next line.
	const QByteArray text = control.toUtf8();
	vto_ui_step(false, k_module, text.constData(), "Click", __FILE__, __LINE__);
}

QString policy_text(const QJsonObject &policy, const char *key)
{
	// A missing key and a value that is no string both give an empty string, which callers treat
	// as not set.
	return policy.value(QLatin1String(key)).toString();
}

} // namespace

VTOSelectLoginPlatformView::VTOSelectLoginPlatformView(QWidget *parent) : QWidget(parent)
{
	setObjectName(QStringLiteral("VTOSelectLoginPlatformView"));
	initUi();
}

VTOSelectLoginPlatformView::~VTOSelectLoginPlatformView()
{
	log_info(false, k_init_module, __FILE__, __LINE__, "VTOSelectLoginPlatformView delete");
}

void VTOSelectLoginPlatformView::setPageStack(QStackedWidget *stack)
{
	// A null stack is ignored and leaves the one set earlier in place.
	if (stack)
		m_pageStack = stack;
}

void VTOSelectLoginPlatformView::initUi()
{
	setWindowTitle(QStringLiteral("Form"));
	resize(355, 544);
	auto *verticalLayout_3 = new QVBoxLayout(this);
	verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
	verticalLayout_3->setSpacing(0);
	verticalLayout_3->setContentsMargins(0, 0, 0, 0);
	auto *horizontalLayout_5 = new QHBoxLayout;
	horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
	horizontalLayout_5->setSpacing(0);
	horizontalLayout_5->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	auto *verticalLayout_2 = new QVBoxLayout;
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	verticalLayout_2->setSpacing(10);
	const int left = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
	verticalLayout_2->setContentsMargins(left, 38, 35, 30);

	platformButtonsScrollArea = new QScrollArea(this);
	platformButtonsScrollArea->setObjectName(QStringLiteral("platformButtonsScrollArea"));
	platformButtonsScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	platformButtonsScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	platformButtonsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	// The contents follow the size of the scroll area, so the geometry given below is only a
	// starting value.
	platformButtonsScrollArea->setWidgetResizable(true);
	platformButtonsScrollArea->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
	auto *scrollAreaWidgetContents = new QWidget;
	scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	scrollAreaWidgetContents->setGeometry(0, 0, 211, 372);
	snsLoginButtonLayout = new QVBoxLayout(scrollAreaWidgetContents);
	snsLoginButtonLayout->setObjectName(QStringLiteral("snsLoginButtonLayout"));
	snsLoginButtonLayout->setSpacing(10);
	snsLoginButtonLayout->setContentsMargins(0, 0, 0, 0);
	snsLoginButtonLayout->setAlignment(Qt::AlignTop);
	platformButtonsScrollArea->setWidget(scrollAreaWidgetContents);
	verticalLayout_2->addWidget(platformButtonsScrollArea);

	defaultLoginWithEmailBtn = new QPushButton(lookup_text("login.login.with.email"), this);
	defaultLoginWithEmailBtn->setObjectName(QStringLiteral("defaultLoginWithEmailBtn"));
	verticalLayout_2->addWidget(defaultLoginWithEmailBtn);

	auto *horizontalLayout_6 = new QHBoxLayout;
	horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
	horizontalLayout_6->setSpacing(0);
	horizontalLayout_6->setContentsMargins(0, 32, 2, 0);
	horizontalLayout_6->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	defaultNotAMemberLabel = new QLabel(lookup_text("login.not.member"), this);
	defaultNotAMemberLabel->setObjectName(QStringLiteral("defaultNotAMemberLabel"));
	defaultNotAMemberLabel->setMinimumSize(95, 14);
	defaultNotAMemberLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
	horizontalLayout_6->addWidget(defaultNotAMemberLabel);
	defaultSignupBtn = new QToolButton(this);
	defaultSignupBtn->setObjectName(QStringLiteral("defaultSignupBtn"));
	defaultSignupBtn->setText(lookup_text("login.signup"));
	defaultSignupBtn->setAutoRaise(true);
	defaultSignupBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
	horizontalLayout_6->addWidget(defaultSignupBtn);
	horizontalLayout_6->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout_2->addLayout(horizontalLayout_6);

	horizontalLayout_5->addLayout(verticalLayout_2);
	verticalLayout_3->addLayout(horizontalLayout_5);
	// Connects the on_..._clicked slots by object name, so the e-mail and sign-up buttons must be
	// named before this. The platform buttons are created later and are wired by snsLoginHandler
	// instead.
	QMetaObject::connectSlotsByName(this);

	// Stored before the buttons are used, because findLoginPlatform searches m_platforms and
	// askBackEndForSignIns depends on it.
	m_platforms = loginPlatformList();
	for (const LoginPlatformEntry &entry : m_platforms) {
		QPushButton *button = createLoginButton(entry.name, entry.policy, false);
		snsLoginButtonLayout->addWidget(button);
		snsLoginHandler(entry.type, button);
		// Runs before askBackEndForSignIns, which skips disabled buttons: a sign-in known to be
		// incomplete is not asked about.
		markUnavailable(button, signInMissing(entry.type, entry.name));
	}
	askBackEndForSignIns();
	// The page stack is handed over after construction.
	QCoreApplication *app = QCoreApplication::instance();
	const quint64 appId = vto_get_qobject_id(app);
	const quint64 viewId = vto_get_qobject_id(this);
	// Posted to the loop so that the owner can call setPageStack first. The ids are checked
	// because the view may be deleted before its turn comes.
	vto_async_invoke(app, [app, appId, this, viewId] {
		if (vto_check_qobject_id(app, appId) && vto_check_qobject_id(this, viewId))
			connectEmailPage();
	});
}

QWidget *VTOSelectLoginPlatformView::emailPage() const
{
	// A page found here also means that m_pageStack is set, and the callers use the stack on that
	// ground.
	return m_pageStack ? m_pageStack->findChild<QWidget *>(QStringLiteral("LoginWithEmailView")) : nullptr;
}

void VTOSelectLoginPlatformView::connectEmailPage()
{
	// By the signal's name: the page is reached through the stack alone.
	QWidget *page = emailPage();
	// Checked first because a connection by name is resolved only at run time. No stack, no page
	// or no such signal leaves the page unconnected.
	if (!page || page->metaObject()->indexOfSignal("getZRB2BAuthUrl(QString)") < 0)
		return;
	// UniqueConnection keeps a repeated call from adding a second connection, which would run the
	// B2B login twice for one signal.
	connect(page, SIGNAL(getZRB2BAuthUrl(QString)), this, SLOT(onB2BAuthUrl(QString)), Qt::UniqueConnection);
}

QString VTOSelectLoginPlatformView::loginTypeKey(int type)
{
	const QMetaEnum meta = QMetaEnum::fromType<VELTOLOGINTYPE>();
	// A value the enum does not have gives an empty string, as valueToKey answers null for it.
	return QString::fromLatin1(meta.valueToKey(type));
}

int VTOSelectLoginPlatformView::loginTypeOf(const QString &name)
{
	const QMetaEnum meta = QMetaEnum::fromType<VELTOLOGINTYPE>();
	QString key = name;
	// Enum keys cannot hold spaces, so "TORVU Cloud B2B" is looked up as "TORVU_Cloud_B2B". The
	// match is case-sensitive: "google" does not find Google and gives -1.
	key.replace(QLatin1Char(' '), QLatin1Char('_'));
	bool ok = false;
	const int value = meta.keyToValue(key.toLatin1().constData(), &ok);
	return ok ? value : -1;
}

QString VTOSelectLoginPlatformView::loginButtonIconPath(const QString &lowerName, const QString &iconFile)
{
	// The policy names a file of its own library; a name that climbs out
	// of it, or an absolute one, is not followed.
	const QString clean = QDir::cleanPath(iconFile);
	if (!iconFile.isEmpty() && QDir::isRelativePath(iconFile) && clean != QLatin1String("..") &&
	    !clean.startsWith(QLatin1String("../")) && clean != QLatin1String(".")) {
		const QString library = QDir::cleanPath(vto_get_user_path(k_policy_library));
		const QString path = QDir::cleanPath(library + QLatin1Char('/') + clean);
		const QFileInfo info(path);
		// The slash belongs to the prefix; without it a sibling folder whose name merely begins
		// like the library's would match. A file that does not exist falls through to the built-in
		// icons.
		if (path.startsWith(library + QLatin1Char('/')) && info.isFile())
			return QDir::fromNativeSeparators(path);
	}
	// Second choice is the icon built in for the lower-case platform name, and the default icon is
	// the last.
	const QString builtIn = QStringLiteral(":/resource/images/velto-login/login-%1.svg").arg(lowerName);
	if (QFileInfo::exists(builtIn))
		return builtIn;
	return QStringLiteral(":/resource/images/velto-login/login-default.svg");
}

QList<LoginPlatformEntry> VTOSelectLoginPlatformView::loginPlatformList()
{
	std::optional<QList<LoginPlatformEntry>> &cache = platform_cache();
	if (cache)
		return *cache;
	QList<LoginPlatformEntry> list;
	const QStringList names = VTOGpopData::instance()->getLoginPlatforms();
	const QJsonObject policies = VTOSyncServerManager::instance()->getLoginObject();
	for (const QString &name : names) {
		// The type comes from the listed name unless a policy exists. The policy's "platform" then
		// decides: an entry named "Studio" with platform "Twitch" signs in as Twitch but keeps
		// "Studio" on its button. An unknown platform gets -1.
		LoginPlatformEntry entry{name, {}, loginTypeOf(name)};
		if (policies.contains(name)) {
			entry.policy = policies.value(name).toObject();
			QString platform = policy_text(entry.policy, "platform").trimmed();
			if (platform.isEmpty())
				platform = name;
			entry.type = loginTypeOf(platform);
		}
		list.append(entry);
	}
	// Kept for the life of the process, so later changes to the platform names or policies do not
	// show until the cache is reset.
	cache = list;
	return list;
}

void VTOSelectLoginPlatformView::resetLoginPlatformListForTesting()
{
	platform_cache().reset();
}

QPushButton *VTOSelectLoginPlatformView::createLoginButton(const QString &name, const QJsonObject &policy, bool signUp)
{
	const QString lower = name.toLower();
	QPushButton *button = nullptr;
	if (!signUp) {
		// Created without a parent: the caller must put the button into a layout or own it
		// otherwise.
		auto *custom = new LoginCustomButton;
		custom->setIconImage(loginButtonIconPath(lower, policy_text(policy, "loginButtonIcon")));
		custom->setText(name);
		button = custom;
	} else {
		button = new QPushButton;
		button->setObjectName(QStringLiteral("signBtn"));
		button->setStyleSheet(
			QStringLiteral("image: url(\"%1\")")
				.arg(loginButtonIconPath(lower, policy_text(policy, "signupButtonIcon"))));
	}
	// The key by which the other methods find the button's platform again. It has to equal the
	// entry's name exactly, since findLoginPlatform compares the two.
	button->setProperty("name", name);
	return button;
}

std::pair<QJsonObject, int> VTOSelectLoginPlatformView::findLoginPlatform(const QString &name) const
{
	for (const LoginPlatformEntry &entry : m_platforms) {
		if (entry.name == name)
			return {entry.policy, entry.type};
	}
	// An unlisted name gives type 0, not the -1 that loginTypeOf uses, so a caller that must tell
	// them apart has to check the name itself.
	return {QJsonObject(), 0};
}

void VTOSelectLoginPlatformView::acceptLoginDialog(QWidget *widget, bool ok)
{
	if (!ok || !widget)
		return;
	// Starts at the parent, so a dialog passed in as the widget is not closed itself. The nearest
	// dialog above it ends with 1; if there is none, nothing happens.
	for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
		if (auto *dialog = qobject_cast<QDialog *>(up)) {
			dialog->done(1);
			return;
		}
	}
}

bool VTOSelectLoginPlatformView::isAccessDenied(const QString &url)
{
	// Reads the error parameter of the callback's query: "?error=access_denied" matches, while
	// another error or none does not.
	return QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded) ==
	       QLatin1String("access_denied");
}

bool VTOSelectLoginPlatformView::isLoginCallbackUrl(const QString &url, const QString &callbackUrl)
{
	// Scheme, host, port and path must all agree; the query is left out because it carries the
	// answer of the sign-in. A callback address that is invalid or has no host matches nothing.
	const QUrl expected(callbackUrl, QUrl::StrictMode);
	const QUrl seen(url, QUrl::StrictMode);
	if (!expected.isValid() || expected.host().isEmpty() || !seen.isValid())
		return false;
	const QString scheme = expected.scheme().toLower();
	// Plain http is accepted only for a callback on this machine; any other callback has to be
	// https.
	if (scheme != QLatin1String("https") &&
	    !(scheme == QLatin1String("http") && vto_is_loopback_host(expected.host())))
		return false;
	return seen.scheme().toLower() == scheme && seen.host().compare(expected.host(), Qt::CaseInsensitive) == 0 &&
	       seen.port(scheme == QLatin1String("https") ? 443 : 80) ==
		       expected.port(scheme == QLatin1String("https") ? 443 : 80) &&
	       seen.path(QUrl::FullyEncoded) == expected.path(QUrl::FullyEncoded);
}

bool VTOSelectLoginPlatformView::networkAvailable(bool backendOnly)
{
	// E-mail accounts live on the back end, which may be this machine; social sign-ins go outside.
	if (backendOnly ? vto_backend_reachable() : vto::NetworkState::instance()->isAvailable())
		return true;
	// The user is told here, so callers just return when the answer is false.
	VTOAlertView::warning(this, lookup_text("Alert.Title"), lookup_text("login.check.note.network"),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	return false;
}

void VTOSelectLoginPlatformView::snsLoginHandler(int type, const QPushButton *button)
{
	if (!button)
		return;
	// The button is the sender of the signal, so the captured pointer is valid whenever the lambda
	// runs. The connection ends with the button or the view.
	connect(button, &QPushButton::clicked, this, [this, type, button] { onLoginClicked(type, button); });
}

void VTOSelectLoginPlatformView::onLoginClicked(int type, const QPushButton *button)
{
	ui_step(button->text() + QStringLiteral(" Login Button"));
	// Set before the ways part: the B2B steps look up their policy and type by this name, and
	// loginWithAccount passes it on as the login name.
	m_currentPlatform = button->property("name").toString();
	ui_step(loginTypeKey(type));
	if (!networkAvailable())
		return;
	// The Google login ends long after this method has returned, so its callback checks that the
	// view still exists.
	QPointer<VTOSelectLoginPlatformView> self(this);
	if (type == Google) {
		loginWithGoogle([self](bool ok, const QJsonObject &) {
			if (self)
				acceptLoginDialog(self->m_pageStack, ok);
		});
		return;
	}
	if (type == TORVU_Cloud_B2B) {
		// Returns without a result. The B2B login goes on in onB2BAuthUrl, which closes the dialog
		// itself.
		selectB2BLogin(type);
		return;
	}
	const bool ok = loginWithAccount(type, this);
	acceptLoginDialog(m_pageStack, ok);
}

bool VTOSelectLoginPlatformView::loginWithAccount(int type, const QWidget *parent)
{
	Q_UNUSED(parent);
	const QString name = loginTypeKey(type);
	const QString path = snsPath(type);
	// A type without a gateway path cannot be opened here. B2B is the exception, as its address is
	// in m_b2bLoginUrl.
	if (path.isEmpty() && type != TORVU_Cloud_B2B) {
		log_error(false, k_module, __FILE__, __LINE__, "invaild login button");
		return false;
	}
	const bool cloud = type == TORVU_Cloud_B2B;
	// For B2B the address to wait for is the redirect_uri inside the service's own URL; for the
	// others the data handler knows it by the enum key.
	const QString callbackUrl = cloud ? QUrlQuery(QUrl(m_b2bLoginUrl))
						    .queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)
					  : VTOLoginDataHandler::instance()->getSnsCallbackUrl(name);
	const QString requestUrl = cloud ? m_b2bLoginUrl : gatewayAuthUrl() + path;
	// The service's authorize URL carries its OAuth state: logged without its query.
	const QString shownUrl =
		cloud ? QUrl(requestUrl).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString() : requestUrl;
	log_info(false, k_module, __FILE__, __LINE__, "start request sns login url = %s",
		 shownUrl.toUtf8().constData());

	QList<QNetworkCookie> keptCookies;
	QString keptUrl;
	const QByteArray nameText = name.toUtf8();
	// A back end without this sign-in would leave the user a blank page, or
	// a dialog that closes by itself.
	if (!cloud && callbackUrl.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "login name %s,callback url is empty!",
			  nameText.constData());
		showSignInUnavailable(m_currentPlatform.isEmpty() ? name : m_currentPlatform);
		return false;
	}
	// Asked again at the click, because the probe made when the buttons were built may not have
	// answered yet or may be out of date.
	if (!cloud && !VTOLoginDataHandler::instance()->snsLoginOffered(requestUrl)) {
		showSignInUnavailable(m_currentPlatform.isEmpty() ? name : m_currentPlatform);
		return false;
	}

	vto::browser::Params params;
	params.cookieStoragePath = QStringLiteral("launcher-login");
	// The gateway request goes out with an HMAC made with the gateway key. The B2B address belongs
	// to the service and is opened as received.
	params.url = cloud ? m_b2bLoginUrl : vto::http::buildHmacUrl(QUrl(requestUrl), gatewayHmacKey()).toString();
	params.size = QSize(800, 600);
	params.autoSetTitle = false;
	params.title = QStringLiteral(" ");
	params.parent = vto_get_toplevel_view(this, vto_get_main_view());
	params.showAtLoadEnded = true;
	// Runs on each address the browser reports and waits for the callback. It writes to this
	// method's locals by reference, which holds because the dialog runs inside exec() below and,
	// being declared after them, is destroyed before them on every way out.
	params.urlChanged = [&keptCookies, &keptUrl, callbackUrl, nameText](vto::browser::IBrowser *browser,
									    const QString &url,
									    const vto::browser::Cookies &cookies) {
		if (callbackUrl.isEmpty()) {
			log_error(false, k_module, __FILE__, __LINE__, "login name %s,callback url is empty!",
				  nameText.constData());
			browser->done(0);
			return;
		}
		if (!isLoginCallbackUrl(url, callbackUrl))
			return;
		// Comes before the log line, which itself leaves out the query and fragment, where the
		// sign-in's code and state travel.
		rememberOAuthSecrets(QUrl(url));
		keptCookies = vto::browser::toNetworkCookieList(cookies);
		keptUrl = url;
		const QByteArray shown =
			QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString().toUtf8();
		log_info(false, k_module, __FILE__, __LINE__, "get sns login callback url= %s", shown.constData());
		// Ends the dialog with 1, the one result that exec() below takes as success; closing the
		// window by hand ends the login with false.
		browser->done(1);
	};
	params.browserDone = [](vto::browser::IBrowser *browser) { browser->sendMessage(QString(), QString()); };

	std::unique_ptr<QDialog> dialog(vto::browser::newBrowserDialog(params));
	if (!dialog) {
		log_error(false, k_module, __FILE__, __LINE__, "init login browser error");
		return false;
	}
	if (dialog->exec() != 1)
		return false;
	// The browser goes away before the alerts and requests that follow.
	dialog.reset();
	int method = vto::http::Request::Get;
	if (cloud) {
		// A refused B2B login also arrives at the callback address, so it has to be sorted out
		// before the address is exchanged for a token.
		if (isAccessDenied(keptUrl)) {
			const QByteArray shown =
				QUrl(keptUrl).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString().toUtf8();
			log_error(false, k_module, __FILE__, __LINE__, "B2B access denied, velto callbackUrl = %s",
				  shown.constData());
			VTOAlertView::warning(this, lookup_text("Alert.Title"), lookup_text("Login.B2B.Access.Denied"),
					      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
			return false;
		}
		// The token is fetched with the callback address first; only then may keptUrl be replaced
		// by the join address. The browser's cookies belong to the service and are dropped, and
		// the join request is a POST, where the gateway logins use GET.
		if (!VTOLoginDataHandler::instance()->getZORPAccessToken(keptUrl))
			return false;
		keptUrl = VTONetUrlValues::VELTO_ZORP_AUTH_JOIN_API_ACT().arg(vto_get_gpop_connection().apiBase);
		keptCookies.clear();
		method = vto::http::Request::Post;
	}
	// Set before the account is fetched, so the name is in place while that request is handled.
	VTOLoginDataHandler::instance()->setLoginName(m_currentPlatform);
	return VTOLoginDataHandler::instance()->getVeltoUserInfoFromRemote(keptCookies, keptUrl, method);
}

QString VTOSelectLoginPlatformView::snsPath(int type)
{
	// An empty path means that the type does not sign in through the gateway; signInMissing and
	// askBackEndForSignIns use it as that test.
	switch (type) {
	case Facebook:
		return QStringLiteral("/auth/sns/v2/facebook");
	case Twitch:
		return QStringLiteral("/auth/sns/v2/twitch");
	case TORVU:
		return QStringLiteral("/auth/sns/v2/torvu");
	case LINE:
		return QStringLiteral("/auth/sns/v2/line");
	default:
		return {};
	}
}

QString VTOSelectLoginPlatformView::signInMissing(int type, const QString &name) const
{
	// An empty answer means that nothing is missing. With both Google settings empty the text
	// names "[google] client_id, [google] auth_url"; with one empty it names just that one.
	if (type == Google) {
		QStringList missing;
		if (vto::settings::googleClientId().isEmpty())
			missing << QStringLiteral("[google] client_id");
		if (vto::settings::googleAuthUrl().isEmpty())
			missing << QStringLiteral("[google] auth_url");
		return missing.isEmpty() ? QString()
					 : lookup_text("login.sns.needsRegistration")
						   .arg(name, missing.join(QStringLiteral(", ")));
	}
	// Types without a gateway path have no callback address to check, so they pass.
	if (snsPath(type).isEmpty())
		return {};
	if (VTOLoginDataHandler::instance()->getSnsCallbackUrl(loginTypeKey(type)).isEmpty())
		return lookup_text("login.sns.noCallback").arg(name);
	return {};
}

void VTOSelectLoginPlatformView::markUnavailable(QPushButton *button, const QString &why)
{
	// An empty reason leaves the button as it is. This method only ever disables, so calling it
	// twice with different reasons just replaces the text.
	if (!button || why.isEmpty())
		return;
	button->setEnabled(false);
	button->setToolTip(why);
	button->setAccessibleDescription(why);
}

namespace {

// Calls its function when the watched button's state or tooltip changes.
class AvailabilityWatch : public QObject {
public:
	// The watched object is also the parent, so the watch is deleted with it and needs no owner of
	// its own.
	AvailabilityWatch(QObject *watched, std::function<void()> changed)
		: QObject(watched), m_changed(std::move(changed))
	{
		watched->installEventFilter(this);
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ToolTipChange)
			m_changed();
		// The base class answers false, so the event still reaches the button.
		return QObject::eventFilter(watched, event);
	}

private:
	std::function<void()> m_changed;
};

} // namespace

void VTOSelectLoginPlatformView::followAvailability(const QString &name, QPushButton *other)
{
	QPushButton *own = nullptr;
	// Looks among this view's own buttons by platform name; if several share it, the last one
	// found is followed.
	for (QPushButton *button : findChildren<QPushButton *>())
		if (button->property("name").toString() == name)
			own = button;
	if (!own || !other)
		return;
	const QPointer<QPushButton> target(other);
	// The two pointers differ on purpose: the watch that keeps this function is a child of own and
	// cannot outlive it, while the other button belongs to the caller and may be deleted at any
	// time.
	const auto copy = [own, target] {
		if (!target)
			return;
		target->setEnabled(own->isEnabled());
		target->setToolTip(own->toolTip());
		target->setAccessibleDescription(own->accessibleDescription());
	};
	// Copies the present state at once, as the watch reports only later changes.
	copy();
	new AvailabilityWatch(own, copy);
}

void VTOSelectLoginPlatformView::askBackEndForSignIns()
{
	const QString base = gatewayAuthUrl();
	// Without a gateway address there is nothing to ask, and the buttons stay as signInMissing
	// left them.
	if (base.isEmpty())
		return;
	for (QPushButton *button : findChildren<QPushButton *>()) {
		const QString name = button->property("name").toString();
		const int type = findLoginPlatform(name).second;
		// The empty name is tested on its own because findLoginPlatform gives it type 0. That
		// leaves out the e-mail button, which has no name property; Google and B2B drop out for
		// having no gateway path.
		if (name.isEmpty() || !button->isEnabled() || snsPath(type).isEmpty())
			continue;
		const QPointer<QPushButton> target(button);
		// The button stays usable until an answer comes, and only a "not offered" changes it. It
		// is held weakly because it may be gone by then.
		VTOLoginDataHandler::instance()->probeSnsLogin(
			base + snsPath(type), this, [target, name](bool offered) {
				if (!offered && target)
					markUnavailable(target, lookup_text("login.sns.notOffered").arg(name));
			});
	}
}

void VTOSelectLoginPlatformView::showSignInUnavailable(const QString &platform)
{
	VTOAlertView::warning(this, lookup_text("Alert.Title"), lookup_text("login.sns.unavailable").arg(platform),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void VTOSelectLoginPlatformView::selectB2BLogin(int type)
{
	Q_UNUSED(type);
	const QString serviceName = policy_text(findLoginPlatform(m_currentPlatform).first, "serviceName");
	// Without a service name in the policy the user has to type one. The e-mail page shows the
	// input and answers through its getZRB2BAuthUrl signal, which connectEmailPage has tied to
	// onB2BAuthUrl.
	if (serviceName.isEmpty()) {
		QWidget *page = emailPage();
		if (page)
			m_pageStack->setCurrentWidget(page);
		// Called by name, so a page without that method is noticed only here, by the false that
		// invokeMethod returns.
		if (!page || !QMetaObject::invokeMethod(page, "showZRB2BServiceInput"))
			log_warn(false, k_module, __FILE__, __LINE__, "cannot open input zrb2b name view");
		return;
	}
	QPointer<VTOSelectLoginPlatformView> self(this);
	// With a service name the authorize address is fetched directly and takes the same way on
	// through onB2BAuthUrl.
	VTOLoginDataHandler::instance()->getZORPServiceId(
		serviceName,
		[self](const QString &url) {
			if (self)
				self->onB2BAuthUrl(url);
		},
		[](int, int) {});
}

void VTOSelectLoginPlatformView::onB2BAuthUrl(const QString &url)
{
	// Must be stored before loginWithAccount runs, which reads both the page to open and the
	// callback address from it.
	m_b2bLoginUrl = url;
	const int type = findLoginPlatform(m_currentPlatform).second;
	const bool ok = loginWithAccount(type, this);
	if (QWidget *page = emailPage()) {
		m_pageStack->setCurrentWidget(page);
		// The page's login button stays blocked after a login that worked.
		bool previous = false;
		// The return argument has to match the method's bool, or the call by name fails; the value
		// itself is not used.
		QMetaObject::invokeMethod(page, "setLoginBtnSignalsBlocked", Q_RETURN_ARG(bool, previous),
					  Q_ARG(bool, ok));
	}
	acceptLoginDialog(m_pageStack, ok);
}

QString VTOSelectLoginPlatformView::loopbackState() const
{
	// Empty when no Google sign-in is waiting: finishGoogleLogin clears the address while the
	// listener object may still exist.
	return m_listener && !m_loopbackAddress.isEmpty() ? m_listener->state() : QString();
}

QUrl VTOSelectLoginPlatformView::googleAuthorizationUrl() const
{
	if (!m_listener || m_loopbackAddress.isEmpty())
		return QUrl();
	QUrlQuery query;
	const auto add = [&query](const QString &key, const QString &value) {
		// Encoded by hand because QUrlQuery leaves characters such as "+" as they are, and a
		// server may read that one as a space. "profile email" goes out as "profile%20email".
		query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
	};
	add(QStringLiteral("client_id"), vto::settings::googleClientId());
	add(QStringLiteral("redirect_uri"),
	    QStringLiteral("http://%1%2").arg(m_loopbackAddress, k_google_callback_path));
	add(QStringLiteral("scope"), QStringLiteral("profile email"));
	add(QStringLiteral("response_type"), QStringLiteral("code"));
	add(QStringLiteral("state"), m_listener->state());
	// Only the SHA-256 challenge goes through the browser. The verifier stays with the listener
	// and is handed over with the code in finishGoogleLogin, which proves that both come from the
	// same sign-in.
	add(QStringLiteral("code_challenge"),
	    QString::fromLatin1(VTOLoginRedirectListener::codeChallenge(m_listener->codeVerifier())));
	add(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
	QUrl url(vto::settings::googleAuthUrl());
	// Replaces the whole query, so parameters written into the configured address do not survive.
	url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
	return url;
}

void VTOSelectLoginPlatformView::loginWithGoogle(GoogleCallback callback)
{
	// Both settings are needed to build the address. The callback is not called on this way out;
	// the user gets the alert instead.
	if (vto::settings::googleClientId().isEmpty() || vto::settings::googleAuthUrl().isEmpty()) {
		log_warn(false, k_module, __FILE__, __LINE__, "google sign-in has no client id configured");
		showSignInUnavailable(QStringLiteral("Google"));
		return;
	}
	// A listener whose server failed is gone too: it is made again.
	if (!m_listener || !m_listener->isListening())
		m_loopbackAddress.clear();
	// While an address is held, a second click reuses the running listener: the same state goes to
	// the browser again, and the callback given at the start stays in force.
	if (m_loopbackAddress.isEmpty() && !startLoopbackListener(k_google_callback_path, std::move(callback))) {
		const QByteArray text = lookup_text("host.browser.error").toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "%s", text.constData());
		return;
	}
	vto::openWebPage(googleAuthorizationUrl());
}

bool VTOSelectLoginPlatformView::startLoopbackListener(const QString &path, GoogleCallback callback)
{
	// deleteLater rather than delete, so that the old listener can finish an event it may be
	// handling.
	if (m_listener)
		m_listener->deleteLater();
	auto *listener = new VTOLoginRedirectListener(this);
	QPointer<VTOSelectLoginPlatformView> self(this);
	// The listener keeps its own copy of the callback. If the view is gone, the request gets an
	// empty answer.
	const bool started = listener->start(path, [self, callback](const QUrl &url) {
		return self ? self->answerLoopbackRequest(url, callback) : QByteArray();
	});
	if (!started) {
		delete listener;
		return false;
	}
	// Members change only after a successful start, so a failed one leaves the address empty and
	// the next click tries again.
	m_listener = listener;
	m_loopbackAddress = listener->address();
	return true;
}

QByteArray VTOSelectLoginPlatformView::answerLoopbackRequest(const QUrl &url, const GoogleCallback &callback)
{
	rememberOAuthSecrets(url);
	const QUrlQuery query(url);
	// Address and verifier are copied now, because another click may start a new listener before
	// the queued login runs.
	const QString address = m_loopbackAddress;
	QString code;
	QString message;
	QString page = QStringLiteral("loginFail.html");
	// The state ties the answer to the sign-in begun here. On a mismatch the code is not even
	// read; it stays empty, which finishGoogleLogin takes as failure, and the browser gets the
	// failure page.
	if (!m_listener || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_listener->state()) {
		message = QStringLiteral("state does not match the sign-in that was started");
	} else {
		code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
		if (code.isEmpty())
			message = QStringLiteral("code is empty");
		else
			page = QStringLiteral("login.html");
	}
	const QByteArray answer = local_page(page);
	// The login runs once the page went out: its requests and the terms
	// dialog must not hold the browser's answer.
	const QByteArray verifier = m_listener ? m_listener->codeVerifier() : QByteArray();
	QPointer<VTOSelectLoginPlatformView> self(this);
	QMetaObject::invokeMethod(
		this,
		[self, address, code, message, callback, verifier] {
			if (self)
				self->finishGoogleLogin(address, code, message, verifier, callback);
		},
		Qt::QueuedConnection);
	return answer;
}

void VTOSelectLoginPlatformView::finishGoogleLogin(const QString &address, const QString &code, const QString &message,
						   const QByteArray &verifier, const GoogleCallback &callback)
{
	// A click meanwhile may have started the next listener already.
	if (m_loopbackAddress == address)
		m_loopbackAddress.clear();
	// An empty code covers both a wrong state and an answer without a code; message says which.
	// The callback hears false, so the login dialog stays open.
	if (code.isEmpty()) {
		const QByteArray text = message.toUtf8();
		log_warn(false, k_google_module, __FILE__, __LINE__, "%s", text.constData());
		if (callback)
			callback(false, QJsonObject());
		return;
	}
	// OAuth wants the redirect address of the token request to equal the one sent with the
	// authorization, so it is built from the copied address and the same path.
	VTOLoginDataHandler::instance()->vto_google_user_info(
		callback, QStringLiteral("http://%1%2").arg(address, k_google_callback_path), code, verifier);
}

void VTOSelectLoginPlatformView::on_defaultLoginWithEmailBtn_clicked()
{
	ui_step(QStringLiteral(" Login with email Button"));
	// The network is checked first, so the user sees that warning even when no stack is set.
	if (!networkAvailable(true) || !m_pageStack)
		return;
	if (QWidget *page = m_pageStack->findChild<QWidget *>(QStringLiteral("LoginWithEmailView"))) {
		m_pageStack->setCurrentWidget(page);
		// The page was found by its object name alone, so its class is checked before its method
		// is called.
		if (auto *email = qobject_cast<LoginWithEmailView *>(page))
			email->initEmailLoginView();
	}
	// The page may stand outside a login window: there is none to title then.
	if (VTOLoginMainView *window = VTOLoginMainView::existing())
		window->setWindowTitle(lookup_text("login.login.with.email"));
}

void VTOSelectLoginPlatformView::on_defaultSignupBtn_clicked()
{
	ui_step(QStringLiteral(" Signup email Button"));
	if (!networkAvailable(true))
		return;
	// In Korea the terms come before the form: the dialog runs modally, and any result but 1
	// leaves the user on this page.
	if (QString::fromStdString(country_code()) == QLatin1String("KR")) {
		VTOTermsOfAgreeView terms(this);
		terms.initView(QString());
		if (terms.exec() != 1)
			return;
	}
	if (m_pageStack) {
		// A stack without a sign-up page leaves the current page showing.
		if (QWidget *page = m_pageStack->findChild<QWidget *>(QStringLiteral("SignupWithEmailView")))
			m_pageStack->setCurrentWidget(page);
	}
	// The page may stand outside a login window: there is none to title then.
	if (VTOLoginMainView *window = VTOLoginMainView::existing())
		window->setWindowTitle(lookup_text("login.sign.up.with.email"));
}
