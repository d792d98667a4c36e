/*
 * Holds the registered guide tips and takes them from a JSON file to the screen and away again.
 * Loading registers the entries, scheduling looks up their widgets, and after a delay the tips are
 * created, the launch wizard is shown unless the setting forbids it, and an application-wide event
 * filter starts to watch for clicks. A press in the main window then closes all tips and empties
 * the registry, unless it is held back while the wizard is showing. Guides have to be registered
 * before scheduling, or their widgets are not looked up.
 */
#include "GuideRegisterManager.h"
#include "VTOGuideTipsFrame.h"

#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QTimer>

#include <util/config-file.h>

namespace {

constexpr const char *k_guide_log_file = "GuideTips/VTOGuideTipsframe";
// Compared as text with the stored version. Changing it makes the tips load again for users who
// have seen the earlier ones.
constexpr const char *k_guide_version = "4.4.2.618";
// Close requests nearer to each other than this are held back while the launch wizard is showing.
constexpr int k_guide_hold_ms = 500;
int g_guide_show_delay_ms = 500;
std::function<qint64()> g_guide_clock;
QString g_guide_new_info_path;

// Monotonic, so a click across midnight or a clock change is not held.
qint64 guide_now_ms()
{
	if (g_guide_clock)
		return g_guide_clock();
	// Counts from the first call, so a value has no meaning by itself. Only differences between
	// two calls are used.
	static QElapsedTimer timer;
	if (!timer.isValid())
		timer.start();
	return timer.elapsed();
}

QWidget *guide_find_descendant(QWidget *root, const QString &name)
{
	return root->findChild<QWidget *>(name, Qt::FindChildrenRecursively);
}

// Checks each top-level widget before its children and returns the first match, so a name used
// twice gives whichever comes first.
QWidget *guide_find_top_level_widget(const QString &name)
{
	for (QWidget *top : QApplication::topLevelWidgets()) {
		if (top->objectName() == name)
			return top;
		if (QWidget *hit = guide_find_descendant(top, name))
			return hit;
	}
	return nullptr;
}

// Each segment is searched below the widget found for the one before: "frame.bar.button" finds
// frame, then bar inside it, then button inside bar. Levels between them may be left out, but one
// segment that is not found makes the whole path fail.
QWidget *guide_find_widget_by_path(const QStringList &segments)
{
	if (segments.isEmpty())
		return nullptr;
	QWidget *current = guide_find_top_level_widget(segments.first());
	for (const QString &segment : segments) {
		if (!current)
			return nullptr;
		// The first segment is already found, so the loop leaves it in place and goes down from
		// the second.
		if (current->objectName() != segment)
			current = guide_find_descendant(current, segment);
	}
	return current;
}

// Names without a widget are dropped silently, so the result can be shorter than the list of
// names.
QList<QPointer<QWidget>> guide_find_widgets_by_names(const QStringList &names)
{
	QList<QPointer<QWidget>> found;
	for (const QString &name : names) {
		// An empty name is no widget's: every unnamed widget would match.
		if (name.isEmpty())
			continue;
		if (QWidget *widget = guide_find_top_level_widget(name))
			found.append(widget);
	}
	return found;
}

// Looks at the existing wizard only, since asking for the instance could make one just to answer
// the question.
bool guide_launch_wizard_showing()
{
	VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing();
	return wizard && wizard->isVisible() && !wizard->isMinimized();
}

// Null before the application object exists, so callers have to check the result.
config_t *guide_global_config()
{
	return App() ? App()->GlobalConfig() : nullptr;
}

} // namespace

GuideInfo GuideInfo::fromJson(const QJsonObject &object)
{
	GuideInfo info;
	// Keys are matched letter for letter and a missing one reads as empty text without any error,
	// so the spellings here must stay equal to those in the JSON.
	info.sourceText = object.value(QStringLiteral("sourceText")).toString();
	info.alignWidgetName = object.value(QStringLiteral("aliginWidgetName")).toString();
	info.referenceWidgetName = object.value(QStringLiteral("refrenceWidget")).toString();
	// An empty value splits into one empty name, not into none, which is why the lookup skips
	// empty names. Blanks around a comma are kept and would become part of the name.
	info.otherListenedWidgets =
		object.value(QStringLiteral("otherListenedWidgets")).toString().split(QLatin1Char(','));
	info.displayOS = object.value(QStringLiteral("displayOS")).toString();
	const QByteArray type = object.value(QStringLiteral("watchType")).toString().toUtf8();
	const QMetaEnum types = QMetaEnum::fromType<VTOGuideTipsFrame::WatchType>();
	bool ok = false;
	const int value = type.isEmpty() ? -1 : types.keyToValue(type.constData(), &ok);
	// The flag decides, not the number: an empty or unknown key gives -1.
	info.watchType = ok ? value : -1;
	log_info(false, "GuideRegister", k_guide_log_file, __LINE__, "%s",
		 QStringLiteral("this new guide display os is %1").arg(info.displayOS).toUtf8().constData());
	return info;
}

// Can be called again until both the align and the reference widget are found, after which it does
// nothing. Listened widgets missing at that moment are not looked for again.
void GuideInfo::resolveWidgets()
{
	if (resolved)
		return;
	QWidget *align = guide_find_widget_by_path(alignWidgetName.split(QLatin1Char('.'), Qt::SkipEmptyParts));
	if (!align)
		return;
	alignWidget = align;
	QWidget *reference = guide_find_widget_by_path(referenceWidgetName.split(QLatin1Char('.'), Qt::SkipEmptyParts));
	if (!reference)
		return;
	referenceWidget = reference;
	listenedWidgets = guide_find_widgets_by_names(otherListenedWidgets);
	resolved = true;
}

VTOGuideTipsFrame *GuideInfo::createTip()
{
	// The align widget becomes the parent and takes the tip with it when it is destroyed. An
	// unresolved guide gets a tip without a parent.
	auto *frame = new VTOGuideTipsFrame(alignWidget ? alignWidget.data() : nullptr);
	frame->setAlignWidget(alignWidget);
	frame->setReferenceWidget(referenceWidget);
	frame->setTriangleColor(QColor(255, 255, 255, 244));
	frame->addListenedWidgets(listenedWidgets);
	frame->setWatchType(watchType);
	frame->setText(QCoreApplication::translate("GuideTip", sourceText.toUtf8().constData()));
	tip = frame;
	return frame;
}

GuideRegisterManager *GuideRegisterManager::instance()
{
	static GuideRegisterManager manager;
	return &manager;
}

QString GuideRegisterManager::newInfoPath()
{
	if (!g_guide_new_info_path.isEmpty())
		return g_guide_new_info_path;
	return vto_get_app_dir() + QDir::separator() + QStringLiteral("../../data/velto-studio") + QDir::separator() +
	       QStringLiteral("newInfo.json");
}

QString GuideRegisterManager::programVersion()
{
	return QString::fromLatin1(k_guide_version);
}

void GuideRegisterManager::loadNewFunctionTips()
{
	config_t *global = guide_global_config();
	// The key has to be spelled the same here and where it is written below, or the version would
	// not be recognised at the next start.
	const char *shown = global ? config_get_string(global, "NewFunctionTipConfig", "DisplayVerison") : nullptr;
	if (shown && QString::fromUtf8(shown) == programVersion())
		return;

	QJsonObject content;
	vto_read_json(content, newInfoPath());
	// Nothing stored: the next start tries again.
	if (content.isEmpty())
		return;

	const QJsonArray entries = content.value(QStringLiteral("tipsContent")).toArray();
	for (const QJsonValue &value : entries) {
		const GuideInfo info = GuideInfo::fromJson(value.toObject());
		// Only this one value excludes a guide. Any other, an empty one included, is registered.
		if (info.displayOS.compare(QLatin1String("onlyMac"), Qt::CaseInsensitive) != 0)
			registerGuide(info);
	}

	// Stored once the file has been read, not when a tip is seen, so closing the program early
	// does not bring the tips back. Without a configuration nothing is remembered.
	if (global) {
		config_set_string(global, "NewFunctionTipConfig", "DisplayVerison", k_guide_version);
		config_save_safe(global, "tmp", nullptr);
	}
}

void GuideRegisterManager::registerGuide(const GuideInfo &info)
{
	if (!registry)
		registry = new Registry;
	registry->map.insert(info.sourceText, info);
}

// Returns copies, so changing them does not affect the registered guides.
QList<GuideInfo> GuideRegisterManager::entries() const
{
	return registry ? registry->map.values() : QList<GuideInfo>{};
}

void GuideRegisterManager::resolveAllWidgets()
{
	if (!registry)
		return;
	// Iterates by reference, so the widgets found are kept in the registry and not in a copy.
	for (GuideInfo &info : registry->map)
		info.resolveWidgets();
}

void GuideRegisterManager::scheduleShowAll()
{
	resolveAllWidgets();
	QWidget *frame = vto_get_main_view();
	// The main view is the timer's context: if it is destroyed during the delay, the tips are not
	// shown. Without one, the manager takes its place.
	QTimer::singleShot(g_guide_show_delay_ms, frame ? static_cast<QObject *>(frame) : this,
			   [] { GuideRegisterManager::instance()->showAllTips(); });
}

void GuideRegisterManager::showAllTips()
{
	if (registry) {
		for (GuideInfo &info : registry->map) {
			if (vto_get_app_exiting())
				break;
			VTOGuideTipsFrame *frame = info.createTip();
			frame->hide();
			// Bound to the tip, so the call is dropped if the tip is deleted first. Exit is
			// checked again because it may have begun in the meantime.
			QTimer::singleShot(10, frame, [frame] {
				log_info(false, "GuideRegisterManager", k_guide_log_file, __LINE__,
					 "singleShot create tip");
				if (!vto_get_app_exiting())
					frame->showTip();
			});
		}
	}
	// Sent when the tips have been created but are still hidden: their timers fire only after
	// control returns to the event loop.
	emit allShowed();
	if (registry && !registry->map.isEmpty())
		QTimer::singleShot(100, this, [this] { watchFrameClicks(); });

	config_t *global = guide_global_config();
	// A missing configuration counts as permission to show. The wizard does not depend on there
	// being any tips.
	if (!global || !config_get_bool(global, "LauncherConfig", "DontShow")) {
		log_info(false, "main/main-frame", k_guide_log_file, __LINE__,
			 "bringLauncherToFront the velto is shown");
		VTOLaunchWizardView::instance()->firstShow();
	}
}

void GuideRegisterManager::watchFrameClicks()
{
	if (vto_get_app_exiting())
		return;
	// Without a frame the tips close by their own presses only.
	QWidget *frame = vto_get_main_view();
	if (!frame)
		return;
	clickWindow = frame;
	watchingClicks = true;
	// On the application object the filter sees the events of all its widgets, so eventFilter()
	// has to pick out the main window's. Installing it again does not make it run twice.
	qApp->installEventFilter(this);
}

void GuideRegisterManager::stopWatchingClicks()
{
	watchingClicks = false;
	clickWindow = nullptr;
	qApp->removeEventFilter(this);
}

bool GuideRegisterManager::eventFilter(QObject *watched, QEvent *event)
{
	// A press closes the tips on its way and still reaches its widget: a
	// first click that only closed them was a click the user lost.
	if (event->type() != QEvent::MouseButtonPress || !watchingClicks)
		return QObject::eventFilter(watched, event);
	// The frame's window hears of a press before the widget it goes to:
	// the widget's is the one counted.
	if (!watched->isWidgetType() || !clickWindow || static_cast<QWidget *>(watched)->window() != clickWindow)
		return QObject::eventFilter(watched, event);
	log_info(false, "guide ", k_guide_log_file, __LINE__, "close all try first");
	closeAllTips();
	return QObject::eventFilter(watched, event);
}

// Does nothing until the watch has started. With the wizard showing, requests at 1000, 1300 and
// 1900 ms measure 0, 300 and 600 ms: the first two are held and the third closes the tips. Without
// the wizard the first one closes them.
void GuideRegisterManager::closeAllTips()
{
	if (!watchingClicks)
		return;
	if (registry && !registry->map.isEmpty()) {
		const qint64 now = guide_now_ms();
		if (lastCloseRequest < 0)
			lastCloseRequest = now;
		const qint64 elapsed = now - lastCloseRequest;
		// Moved on by held requests too, so the pause is measured from the latest press and quick
		// clicking keeps the tips open.
		lastCloseRequest = now;
		if (elapsed < k_guide_hold_ms && guide_launch_wizard_showing()) {
			log_info(false, "guide tip", k_guide_log_file, __LINE__, "is holding");
			if (clickWindow)
				clickWindow->activateWindow();
			return;
		}
		for (GuideInfo &info : registry->map) {
			if (info.tip) {
				info.tip->close();
				// Deleted later because this runs while a mouse press is still being delivered.
				info.tip->deleteLater();
			}
		}
		// The guides go with their tips, so scheduling again shows none until new ones are
		// registered.
		registry->map.clear();
	}
	stopWatchingClicks();
}

void GuideRegisterManager::setClockForTesting(std::function<qint64()> clock)
{
	// An empty function brings back the built-in timer.
	g_guide_clock = std::move(clock);
}

void GuideRegisterManager::setShowDelayForTesting(int ms)
{
	g_guide_show_delay_ms = ms;
}

void GuideRegisterManager::setNewInfoPathForTesting(const QString &path)
{
	g_guide_new_info_path = path;
}

// Clears the guides, the click watch and the hold time. The clock, delay and path set for a test
// stay and have to be put back through their own setters.
void GuideRegisterManager::resetForTesting()
{
	if (registry) {
		for (GuideInfo &info : registry->map)
			if (info.tip)
				info.tip->deleteLater();
	}
	registry = nullptr;
	stopWatchingClicks();
	lastCloseRequest = -1;
}
