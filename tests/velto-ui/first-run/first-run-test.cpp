// A new user's first run, as the run script makes it: the local back end
// program answers and the whole program entry runs in this process. What the
// user sees there (no text that is a translation key), the docks' tool
// buttons, the scenes list's menu and the main menu, and the social sign-in
// buttons of a back end that offers none of them.

#include "first-run-user.hpp"
#include "program-entry.hpp"

#include "obs-app-engine.hpp"
#include "obs-app.hpp"

#include "common/VTONameDialog.h"
#include "frontend-api/VTOGpopData.h"
#include "main/VTOAddSourceItem.h"
#include "main/VTOAddSourceView.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/main-window-services.hpp"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneListView.h"
#include "scene/VTOSceneTransitionsView.h"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/SignupWithEmailView.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"
#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libwidgetkit/VTODialogButtonBox.h>

#include <obs.hpp>
#include <util/text-lookup.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int k_run_timed_out = -1;

template<typename T> T *visible_window()
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
			return found;
	return nullptr;
}

QWidget *visible_window_named(const char *className)
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (widget->inherits(className) && widget->isVisible())
			return widget;
	return nullptr;
}

void click_later(QAbstractButton *button)
{
	// A button that opens a modal dialog: not inside the step that clicks.
	QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

bool answer_name_dialog(const QString &name)
{
	auto *dialog = visible_window<VTONameDialog>();
	if (!dialog)
		return false;
	dialog->userText->setText(name);
	dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
	return true;
}

// Runs the steps in turn, each until it says it is done, polling every 50 ms
// inside whatever loop runs; the run ends after the last or at the bound.
class Script : public QObject {
public:
	using Step = std::function<bool()>;
	explicit Script(std::vector<std::pair<const char *, Step>> steps) : steps(std::move(steps))
	{
		connect(&poll, &QTimer::timeout, this, [this] { step(); });
		poll.start(50);
		QTimer::singleShot(120s, this, [this] {
			timedOut = true;
			// Said now: what follows an exit from inside a dialog may not get to say it.
			fprintf(stderr, "first run stuck at: %s\n", current());
			for (QWidget *widget : QApplication::topLevelWidgets())
				if (widget->isVisible())
					fprintf(stderr, "  shown: %s %s \"%s\"\n", widget->metaObject()->className(),
						qPrintable(widget->objectName()), qPrintable(widget->windowTitle()));
			QCoreApplication::exit(k_run_timed_out);
		});
	}
	size_t done = 0;
	bool timedOut = false;
	const char *current() const { return done < steps.size() ? steps[done].first : "(all done)"; }

private:
	void step()
	{
		if (busy || done >= steps.size() || vto::test::closeShownNotice())
			return;
		busy = true;
		if (steps[done].second())
			++done;
		busy = false;
	}

	std::vector<std::pair<const char *, Step>> steps;
	QTimer poll;
	bool busy = false;
};

// From the platform page's sign-up link to a signed-in main window.
std::vector<std::pair<const char *, Script::Step>> sign_up_steps()
{
	return {
		{"the sign-up link",
		 [] {
			 QToolButton *link = vto::test::signUpLink();
			 if (!link)
				 return false;
			 click_later(link);
			 return true;
		 }},
		{"the sign-up page",
		 [] {
			 if (auto *terms = visible_window<VTOTermsOfAgreeView>()) {
				 terms->done(1);
				 return false;
			 }
			 SignupWithEmailView *page = vto::test::shownSignupPage();
			 if (!page)
				 return false;
			 vto::test::fillSignUpForm(page, "new@example.com", "Newcomer", "Brand#New2024");
			 return true;
		 }},
		{"the main window",
		 [] {
			 VTOBasic *main = VTOBasic::instance();
			 QPointer<VTOMainView> frame =
				 App() ? qobject_cast<VTOMainView *>(App()->GetMainFrame()) : nullptr;
			 return main && frame && frame->isVisible() && main->isLoaded() && !main->isFirstShowPending();
		 }},
	};
}

void close_main_window()
{
	if (QPointer<VTOMainView> frame = App() ? qobject_cast<VTOMainView *>(App()->GetMainFrame()) : nullptr)
		close_main_view(frame);
}

// One first run with these steps, against a fresh local back end.
class FirstRunTest : public testing::Test {
protected:
	void SetUp() override
	{
		settingsFile = vto::test::makeTempDir("first") + "/service-settings.ini";
		backend = std::make_unique<vto::test::FirstRunBackend>(settingsFile);
		ASSERT_TRUE(backend->address().startsWith("http://127.0.0.1:")) << backend->stop().toStdString();
		vto::test::prepareFirstRun(settingsFile);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		vto::test::resetProgramEntry();
	}

	// The program entry with the script running; its exit status.
	int run(std::vector<std::pair<const char *, Script::Step>> steps)
	{
		// Timers need the application, which the entry makes before the
		// main window; the login window comes after it.
		std::unique_ptr<Script> script;
		set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
			script = std::make_unique<Script>(std::move(steps));
			return new VTOBasic(parent);
		});
		const int status = vto::test::runProgramEntry();
		EXPECT_TRUE(script) << "the script never started";
		if (script) {
			EXPECT_FALSE(script->timedOut) << "stuck at: " << script->current();
		}
		script.reset();
		return status;
	}

	QString settingsFile;
	std::unique_ptr<vto::test::FirstRunBackend> backend;
	std::vector<vto::alerts::AlertRequest> alerts;
};

// ---- What the user reads ----

// The shape of a translation key: dotted words and no blank ("a.b.c",
// "Basic.Main.Scenes"); numbers such as "4.4.2" and addresses are no keys.
bool looks_like_key(const QString &text)
{
	static const QRegularExpression key(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*(\\.[A-Za-z][A-Za-z0-9_-]*)+$"));
	return key.match(text.trimmed()).hasMatch();
}

// Every text a visible widget of the window shows; tool tips only show on
// demand and are left out.
void collect_key_texts(QWidget *window, const QString &where, QStringList &found)
{
	QList<QWidget *> widgets = window->findChildren<QWidget *>();
	widgets.prepend(window);
	const auto check = [&](QWidget *widget, const QString &text) {
		if (looks_like_key(text))
			found << QStringLiteral("%1: %2 \"%3\"").arg(where, widget->objectName(), text);
	};
	if (window->isWindow())
		check(window, window->windowTitle());
	for (QWidget *widget : widgets) {
		if (!widget->isVisible())
			continue;
		if (auto *label = qobject_cast<QLabel *>(widget))
			check(widget, label->text());
		else if (auto *button = qobject_cast<QAbstractButton *>(widget))
			check(widget, button->text());
		else if (auto *edit = qobject_cast<QLineEdit *>(widget))
			check(widget, edit->text().isEmpty() ? edit->placeholderText() : edit->text());
		else if (auto *box = qobject_cast<QComboBox *>(widget))
			check(widget, box->currentText());
		else if (auto *tabs = qobject_cast<QTabBar *>(widget))
			for (int i = 0; i < tabs->count(); ++i)
				check(widget, tabs->tabText(i));
		else if (auto *list = qobject_cast<QListWidget *>(widget))
			for (int i = 0; i < list->count(); ++i)
				check(widget, list->item(i)->text());
		if (auto *group = qobject_cast<QGroupBox *>(widget))
			check(widget, group->title());
	}
}

TEST_F(FirstRunTest, NoTextTheNewUserSeesIsATranslationKey)
{
	QStringList found;
	bool loginSeen = false;
	bool mainSeen = false;
	int settingsPages = 0;
	std::vector<std::pair<const char *, Script::Step>> steps;
	steps.push_back({"the login window", [&] {
				 QWidget *window = vto::test::shownLoginWindow();
				 if (!window || !vto::test::shownPlatformPage())
					 return false;
				 collect_key_texts(window, "login window", found);
				 loginSeen = true;
				 return true;
			 }});
	for (auto &step : sign_up_steps())
		steps.push_back(step);
	steps.push_back({"the main window's texts", [&] {
				 VTOMainView *frame = qobject_cast<VTOMainView *>(App()->GetMainFrame());
				 collect_key_texts(frame, "main window", found);
				 mainSeen = true;
				 VTOBasic *main = VTOBasic::instance();
				 QTimer::singleShot(0, main, [main] { main->showSettingView(QString(), QString()); });
				 return true;
			 }});
	steps.push_back({"the settings dialog's pages", [&] {
				 QWidget *dialog = visible_window_named("OBSBasicSettings");
				 auto *pages = dialog ? dialog->findChild<QListWidget *>("listWidget") : nullptr;
				 if (!pages)
					 return false;
				 for (int row = 0; row < pages->count(); ++row) {
					 if (pages->item(row)->isHidden())
						 continue;
					 pages->setCurrentRow(row);
					 QCoreApplication::processEvents();
					 collect_key_texts(dialog, "settings: " + pages->item(row)->text(), found);
					 ++settingsPages;
				 }
				 QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
				 return true;
			 }});
	steps.push_back({"the end", [] {
				 if (visible_window_named("OBSBasicSettings"))
					 return false;
				 close_main_window();
				 return true;
			 }});
	EXPECT_EQ(run(std::move(steps)), 0);

	EXPECT_TRUE(loginSeen);
	EXPECT_TRUE(mainSeen);
	EXPECT_GE(settingsPages, 3);
	found.removeDuplicates();
	EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// ---- The docks' tool buttons and the main menu ----

QToolButton *dock_button(const char *dock, const char *button)
{
	VTOBasic *main = VTOBasic::instance();
	auto *widget = main ? main->findChild<QDockWidget *>(dock) : nullptr;
	auto *found = widget ? widget->findChild<QToolButton *>(button) : nullptr;
	return found && found->isVisible() ? found : nullptr;
}

bool is_scene(const char *name)
{
	OBSSourceAutoRelease source = obs_get_source_by_name(name);
	return source && obs_scene_from_source(source);
}

QStringList entry_texts(QMenu *menu)
{
	QStringList texts;
	for (QAction *action : menu->actions())
		if (!action->isSeparator() && action->isVisible())
			texts << action->text();
	return texts;
}

// The entries of the last menu that showed, taken as it shows.
class MenuWatch : public QObject {
public:
	MenuWatch() { qApp->installEventFilter(this); }
	~MenuWatch() override
	{
		if (qApp)
			qApp->removeEventFilter(this);
	}
	bool seen = false;
	QString name;
	QStringList entries;
	// Taken at its show (compared, never used): a menu made for one opening
	// may be gone when a step reads it.
	QList<QAction *> actions;
	// Kept: on a busy display the popup may already have given way when a step reads it.
	QPointer<QMenu> menu;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Show)
			if (auto *menu = qobject_cast<QMenu *>(watched);
			    menu && !menu->parentWidget()->inherits("QMenu")) {
				seen = true;
				name = menu->objectName();
				entries = entry_texts(menu);
				actions = menu->actions();
				this->menu = menu;
			}
		return false;
	}
};

TEST_F(FirstRunTest, TheDocksButtonsAddASceneAndASourceAndTheMenuButtonOpensTheMainMenu)
{
	std::unique_ptr<MenuWatch> watch;
	int scenesAtStart = -1;
	bool interviewMade = false;
	bool backdropInInterview = false;
	QStringList emptyAreaEntries;
	bool transitionsShown = false;
	QStringList mainMenuEntries;
	QString mainMenuName;
	bool logoutInMenu = false;

	std::vector<std::pair<const char *, Script::Step>> steps = sign_up_steps();
	steps.push_back({"the scenes dock's add button", [&] {
				 QToolButton *add = dock_button("scenesDock", "addBtn");
				 if (!add)
					 return false;
				 watch = std::make_unique<MenuWatch>();
				 scenesAtStart = VTOSceneDataManager::instance()->getSceneCount();
				 click_later(add);
				 return true;
			 }});
	steps.push_back({"the new scene's name", [] { return answer_name_dialog("Interview"); }});
	steps.push_back({"the new scene", [&] {
				 if (!is_scene("Interview"))
					 return false;
				 OBSSceneAutoRelease current = VTOBasic::instance()->GetCurrentScene();
				 interviewMade = current && strcmp(obs_source_get_name(obs_scene_get_source(current)),
								   "Interview") == 0;
				 return true;
			 }});
	steps.push_back({"the sources dock's add button", [&] {
				 QToolButton *add = dock_button("sourcesDock", "addSourceBtn");
				 if (!add)
					 return false;
				 click_later(add);
				 return true;
			 }});
	steps.push_back({"a colour source in the type list", [] {
				 auto *view = visible_window<VTOAddSourceView>();
				 if (!view)
					 return false;
				 for (VTOAddSourceItem *item : view->findChildren<VTOAddSourceItem *>()) {
					 if (!item->id().startsWith("color_source"))
						 continue;
					 item->click();
					 view->findChild<QPushButton *>("buttonOK")->click();
					 return true;
				 }
				 ADD_FAILURE() << "the type list has no colour source";
				 view->reject();
				 return true;
			 }});
	steps.push_back(
		{"the new source's name", [] {
			 QWidget *dialog = visible_window_named("OBSBasicSourceSelect");
			 if (!dialog)
				 return false;
			 dialog->findChild<QLineEdit *>("sourceName")->setText("Backdrop");
			 dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
			 return true;
		 }});
	steps.push_back({"the new source in the scene", [&] {
				 if (visible_window_named("OBSBasicSourceSelect"))
					 return false;
				 OBSSourceAutoRelease scene = obs_get_source_by_name("Interview");
				 backdropInInterview = scene && obs_scene_find_source(obs_scene_from_source(scene),
										      "Backdrop") != nullptr;
				 return true;
			 }});
	steps.push_back(
		{"the scenes list's empty area", [&] {
			 watch->seen = false;
			 // The new source's properties open after it; closed first.
			 if (QWidget *properties = visible_window_named("OBSBasicProperties")) {
				 properties->close();
				 return false;
			 }
			 VTOSceneListView *list = qobject_cast<VTOSceneListView *>(VTOBasic::instance()->SceneList());
			 const QPoint empty(list->width() - 4, list->height() - 4);
			 QCoreApplication::postEvent(list, new QContextMenuEvent(QContextMenuEvent::Mouse, empty,
										 list->mapToGlobal(empty)));
			 return true;
		 }});
	steps.push_back({"the empty area's menu", [&] {
				 if (!watch->seen)
					 return false;
				 emptyAreaEntries = watch->entries;
				 if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
					 menu->close();
				 return true;
			 }});
	steps.push_back({"the scenes dock's transitions button", [&] {
				 QToolButton *transitions = dock_button("scenesDock", "switchEffectBtn");
				 if (!transitions)
					 return false;
				 transitions->click();
				 auto *dialog = visible_window<VTOSceneTransitionsView>();
				 transitionsShown = dialog != nullptr;
				 if (dialog)
					 dialog->close();
				 return true;
			 }});
	steps.push_back({"the title bar's menu button", [&] {
				 watch->seen = false;
				 click_later(qobject_cast<VTOMainView *>(App()->GetMainFrame())->getMenuButton());
				 return true;
			 }});
	steps.push_back({"the main menu", [&] {
				 if (!watch->seen)
					 return false;
				 mainMenuName = watch->name;
				 mainMenuEntries = watch->entries;
				 logoutInMenu = watch->actions.contains(VTOBasic::instance()->getLogoutAction());
				 if (QMenu *menu = watch->menu)
					 menu->close();
				 return true;
			 }});
	steps.push_back({"the end", [] {
				 if (QApplication::activePopupWidget())
					 return false;
				 close_main_window();
				 return true;
			 }});
	EXPECT_EQ(run(std::move(steps)), 0);

	EXPECT_EQ(scenesAtStart, 1) << "a new collection has one scene";
	EXPECT_TRUE(interviewMade) << "the new scene is the current one";
	EXPECT_TRUE(backdropInInterview);
	// The empty area's menu acts on no scene, so it has no entries.
	EXPECT_TRUE(emptyAreaEntries.isEmpty()) << emptyAreaEntries.join(", ").toStdString();
	EXPECT_TRUE(transitionsShown);
	EXPECT_EQ(mainMenuName, "mainMenu");
	EXPECT_TRUE(logoutInMenu);
	// The form's menus in the main menu's order, the virtual camera and the
	// laboratory, then log-out and exit; no plug-in gave the Tools menu an
	// entry, so it is not there.
	const QStringList expected = {"Settings", "Help",           "Scene Collection", "Edit",    "View", "Docks",
				      "Profile",  "Virtual Camera", "Laboratory",       "Log out", "Exit"};
	EXPECT_EQ(mainMenuEntries, expected);
}

// ---- Social sign-in against a back end that offers none ----

QString english_text(const char *key)
{
	lookup_t *lookup = text_lookup_create(
		(vto::test::sourceDir() + "/data/velto-studio/locale/en-US.ini").toUtf8().constData());
	const char *text = nullptr;
	QString out = lookup && text_lookup_getstr(lookup, key, &text) ? QString::fromUtf8(text) : QString();
	if (lookup)
		text_lookup_destroy(lookup);
	return out;
}

TEST_F(FirstRunTest, EachSocialButtonOfABackEndWithoutItIsDisabledAndSaysWhyInTheLoginWindow)
{
	const QString registration = english_text("login.sns.needsRegistration");
	const QString noCallback = english_text("login.sns.noCallback");
	const QString notOffered = english_text("login.sns.notOffered");
	ASSERT_TRUE(registration.contains("%2") && noCallback.contains("%1") && notOffered.contains("%1"));
	struct Seen {
		QString name;
		bool callbacksKnown = false;
		bool enabled = true;
		QString why;
		size_t alerts = 0;
		bool otherWindow = false;
	};
	std::vector<Seen> seen;

	// Every social button of the page, once the back end's answers about
	// them came: none enabled, each saying why; a click does nothing.
	const auto readEach = [&](VTOSelectLoginPlatformView *page, bool callbacksKnown) {
		if (!page)
			return false;
		QList<QPushButton *> social;
		for (QPushButton *button : page->findChildren<QPushButton *>()) {
			const QString name = button->property("name").toString();
			// The cloud-B2B button is no social sign-in: it opens a page of its own.
			if (!name.isEmpty() && name != "TORVU Cloud B2B")
				social << button;
		}
		vto::test::waitUntil(
			[&] {
				return std::none_of(social.cbegin(), social.cend(),
						    [](const QPushButton *b) { return b->isEnabled(); });
			},
			10s);
		const auto shown = [] {
			QSet<QWidget *> windows;
			for (QWidget *widget : QApplication::topLevelWidgets())
				if (widget->isVisible())
					windows.insert(widget);
			return windows;
		};
		for (QPushButton *button : social) {
			const size_t before = alerts.size();
			const QSet<QWidget *> windows = shown();
			button->click();
			Seen one{button->property("name").toString(),
				 callbacksKnown,
				 button->isEnabled(),
				 button->toolTip(),
				 alerts.size() - before,
				 !(shown() - windows).isEmpty()};
			seen.push_back(one);
		}
		return true;
	};
	std::vector<std::pair<const char *, Script::Step>> steps;
	steps.push_back(
		{"the buttons as the back end is", [&] { return readEach(vto::test::shownPlatformPage(), false); }});
	// The sign-up page's row starts the same sign-ins: it says the same.
	QStringList signUpRow;
	steps.push_back({"the sign-up page's buttons", [&] {
				 VTOSelectLoginPlatformView *platforms = vto::test::shownPlatformPage();
				 auto *signUp =
					 platforms ? platforms->window()->findChild<SignupWithEmailView *>() : nullptr;
				 if (!signUp)
					 return false;
				 for (QPushButton *button : signUp->findChildren<QPushButton *>()) {
					 const QString name = button->property("name").toString();
					 if (name.isEmpty() || name == "TORVU Cloud B2B")
						 continue;
					 QPushButton *own = nullptr;
					 for (QPushButton *b : platforms->findChildren<QPushButton *>())
						 if (b->property("name").toString() == name)
							 own = b;
					 const size_t before = alerts.size();
					 button->click();
					 signUpRow << QStringLiteral("%1 enabled=%2 same=%3 alerts=%4")
							      .arg(name)
							      .arg(button->isEnabled())
							      .arg(own && !own->toolTip().isEmpty() &&
								   own->toolTip() == button->toolTip())
							      .arg(alerts.size() - before);
				 }
				 return true;
			 }});
	steps.push_back({"the buttons with the callbacks announced", [&] {
				 // A back end that names the callbacks but has no sign-in page.
				 const QString base = backend->address();
				 QJsonObject callbacks;
				 for (const char *platform : {"facebook", "twitch", "torvu", "line"})
					 callbacks.insert(platform, base + "/velto_pc/velto-auth-api/auth/sns/" +
									    platform + "/callback");
				 VTOGpopData::instance()->initGpopData(
					 QJsonDocument(QJsonObject{{"snsCallbackUrls", callbacks}}).toJson());
				 VTOSelectLoginPlatformView page;
				 return readEach(&page, true);
			 }});
	steps.push_back({"the end", [] {
				 if (auto *window = visible_window<VTOLoginMainView>())
					 window->reject();
				 return true;
			 }});
	run(std::move(steps));
	const QByteArray printed = backend->stop();

	ASSERT_EQ(signUpRow.size(), 5) << signUpRow.join('\n').toStdString();
	for (const QString &one : signUpRow)
		EXPECT_TRUE(one.endsWith("enabled=0 same=1 alerts=0")) << one.toStdString();
	ASSERT_EQ(seen.size(), 10u) << "five buttons on each page";
	for (const Seen &one : seen) {
		SCOPED_TRACE((one.name + (one.callbacksKnown ? " (callbacks announced)" : "")).toStdString());
		EXPECT_FALSE(one.enabled);
		EXPECT_EQ(one.alerts, 0u) << "a disabled button does nothing";
		EXPECT_FALSE(one.otherWindow) << "no page opened";
		QStringList expected;
		if (one.name == "Google")
			expected << QString(registration).arg(one.name, "[google] client_id, [google] auth_url")
				 << QString(registration).arg(one.name, "[google] client_id");
		else if (one.callbacksKnown)
			expected << QString(notOffered).arg(one.name);
		else
			expected << QString(noCallback).arg(one.name) << QString(notOffered).arg(one.name);
		EXPECT_TRUE(expected.contains(one.why)) << one.why.toStdString();
	}
	// The back end was asked for each sign-in page, and answered that it has none.
	for (const char *platform : {"facebook", "twitch", "torvu", "line"})
		EXPECT_TRUE(printed.contains(QByteArray("GET /velto_pc/velto-auth-api/auth/sns/v2/") + platform))
			<< platform << "\n"
			<< printed.toStdString();
}

} // namespace
