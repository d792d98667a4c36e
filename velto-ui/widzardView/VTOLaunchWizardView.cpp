#include "VTOLaunchWizardView.h"
#include "app-access.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOWebPageOpener.h"
#include "cut-recordings.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/studio-widget.hpp"
#include "main/studio-window-calls.hpp"
#include "obs-app.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <host-api/language-match.h>
#include <host-api/settings.h>
#include <host-api/source-names.h>
#include <host-api/user-thumbnail.h>
#include <libbasekit/basekit.h>
#include <libcrashscope/crashscope.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOImages.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace {

constexpr const char *k_module = "VTOLaunchWizardView";
constexpr const char *k_crash_title = "errorTitle";
constexpr const char *k_crash_content = "errorContent";
constexpr const char *k_crash_time = "errorTime";

QPointer<VTOLaunchWizardView> &instance_pointer()
{
	static QPointer<VTOLaunchWizardView> view;
	return view;
}

std::atomic<double> g_time_scale{1.0};

QString tr_wizard(const char *key)
{
	return QCoreApplication::translate("VTOLaunchWizardView", key);
}

// "ko_kr", "en_us" or "id_id" from the UI language, else "en_us".
QString help_language_code()
{
	QString code = vto_get_current_language().replace(QLatin1Char('-'), QLatin1Char('_')).toLower();
	if (code != QLatin1String("en_us") && code != QLatin1String("ko_kr") && code != QLatin1String("id_id"))
		code = QStringLiteral("en_us");
	return code;
}

} // namespace

int wizard_scaled_ms(int ms)
{
	return std::max(1, int(ms * g_time_scale.load()));
}

QString formatWizardTime(const QDateTime &time)
{
	if (vto_is_match_current_language(QLocale::Korean))
		return QLocale(vto_get_current_language()).toString(time, QStringLiteral("yyyy. MM. dd. AP h:mm"));
	return QLocale::c().toString(time, QStringLiteral("MMM dd, yyyy h:mm AP"));
}

void Ui::VTOLaunchWizardView::setupUi(QWidget *content)
{
	verticalLayout = new QVBoxLayout(content);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);
	contentScroll = new QScrollArea(content);
	contentScroll->setObjectName(QStringLiteral("contentScroll"));
	contentScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	contentScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	contentScroll->setWidgetResizable(true);
	contentScroll->setAlignment(Qt::AlignCenter);
	contentScrollWidgetContents = new QWidget();
	contentScrollWidgetContents->setObjectName(QStringLiteral("contentScrollWidgetContents"));
	auto *verticalLayout_3 = new QVBoxLayout(contentScrollWidgetContents);
	verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
	verticalLayout_3->setSpacing(0);
	verticalLayout_3->setContentsMargins(0, 0, 0, 0);
	userThumbnailLabel = new QLabel(contentScrollWidgetContents);
	userThumbnailLabel->setObjectName(QStringLiteral("userThumbnailLabel"));
	userThumbnailLabel->setScaledContents(true);
	userThumbnailLabel->setAlignment(Qt::AlignCenter);
	verticalLayout_3->addWidget(userThumbnailLabel, 0, Qt::AlignHCenter | Qt::AlignTop);
	nickNameLabel = new QLabel(contentScrollWidgetContents);
	nickNameLabel->setObjectName(QStringLiteral("nickNameLabel"));
	nickNameLabel->setAlignment(Qt::AlignCenter);
	verticalLayout_3->addWidget(nickNameLabel, 0, Qt::AlignTop);

	wizardScrollArea = new QScrollArea(contentScrollWidgetContents);
	wizardScrollArea->setObjectName(QStringLiteral("wizardScrollArea"));
	wizardScrollArea->setFrameShape(QFrame::NoFrame);
	wizardScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	wizardScrollArea->setWidgetResizable(true);
	wizardScrollArea->setAlignment(Qt::AlignCenter);
	scrollAreaWidgetContents = new QWidget();
	scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	auto *verticalLayout_2 = new QVBoxLayout(scrollAreaWidgetContents);
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	verticalLayout_2->setSpacing(0);
	verticalLayout_2->setContentsMargins(0, 0, 0, 0);

	bannerFrame = new QFrame(scrollAreaWidgetContents);
	bannerFrame->setObjectName(QStringLiteral("bannerFrame"));
	auto *horizontalLayout_2 = new QHBoxLayout(bannerFrame);
	horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	horizontalLayout_2->setSpacing(8);
	horizontalLayout_2->setContentsMargins(1, 0, 1, 0);
	horizontalLayout_2->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	leftButton = new QPushButton(bannerFrame);
	leftButton->setObjectName(QStringLiteral("leftButton"));
	horizontalLayout_2->addWidget(leftButton);
	stackedWidget = new QStackedWidget(bannerFrame);
	stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
	horizontalLayout_2->addWidget(stackedWidget, 0, Qt::AlignCenter);
	rightButton = new QPushButton(bannerFrame);
	rightButton->setObjectName(QStringLiteral("rightButton"));
	horizontalLayout_2->addWidget(rightButton);
	horizontalLayout_2->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout_2->addWidget(bannerFrame);

	bannerPointFrame = new QFrame(scrollAreaWidgetContents);
	bannerPointFrame->setObjectName(QStringLiteral("bannerPointFrame"));
	banerPointLayout = new QHBoxLayout(bannerPointFrame);
	banerPointLayout->setObjectName(QStringLiteral("banerPointLayout"));
	banerPointLayout->setSpacing(4);
	banerPointLayout->setContentsMargins(-1, 9, -1, 0);
	verticalLayout_2->addWidget(bannerPointFrame, 0, Qt::AlignHCenter);

	InfosFrame = new QFrame(scrollAreaWidgetContents);
	InfosFrame->setObjectName(QStringLiteral("InfosFrame"));
	InfosFrame->setMinimumHeight(100);
	infoLayout = new QGridLayout(InfosFrame);
	infoLayout->setObjectName(QStringLiteral("infoLayout"));
	infoLayout->setSpacing(10);
	infoLayout->setContentsMargins(0, 0, 0, 0);
	verticalLayout_2->addWidget(InfosFrame, 0, Qt::AlignHCenter);
	spaceLabel = new QLabel(scrollAreaWidgetContents);
	spaceLabel->setObjectName(QStringLiteral("spaceLabel"));
	spaceLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	verticalLayout_2->addWidget(spaceLabel);
	wizardScrollArea->setWidget(scrollAreaWidgetContents);
	verticalLayout_3->addWidget(wizardScrollArea);

	wizardFrame = new QFrame(contentScrollWidgetContents);
	wizardFrame->setObjectName(QStringLiteral("wizardFrame"));
	auto *horizontalLayout = new QHBoxLayout(wizardFrame);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(10);
	horizontalLayout->setContentsMargins(0, 0, 0, 0);
	auto *verticalLayout_4 = new QVBoxLayout();
	verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
	verticalLayout_4->setSpacing(10);
	verticalLayout_4->setContentsMargins(-1, -1, -1, 0);
	checkBox = new VTOCheckBox(wizardFrame);
	checkBox->setObjectName(QStringLiteral("checkBox"));
	verticalLayout_4->addWidget(checkBox);
	tipsLabel = new QLabel(wizardFrame);
	tipsLabel->setObjectName(QStringLiteral("tipsLabel"));
	tipsLabel->setWordWrap(true);
	verticalLayout_4->addWidget(tipsLabel);
	horizontalLayout->addLayout(verticalLayout_4);
	hideButton = new QPushButton(wizardFrame);
	hideButton->setObjectName(QStringLiteral("hideButton"));
	horizontalLayout->addWidget(hideButton);
	verticalLayout_3->addWidget(wizardFrame);

	contentScroll->setWidget(contentScrollWidgetContents);
	verticalLayout->addWidget(contentScroll);
}

void Ui::VTOLaunchWizardView::retranslateUi(QWidget *window)
{
	window->setWindowTitle(tr_wizard("VELTO Launcher"));
	userThumbnailLabel->setText(tr_wizard("user thumbnail"));
	nickNameLabel->setText(tr_wizard("user nickname"));
	checkBox->setText(tr_wizard("WizardView.DontShow"));
	tipsLabel->setText(tr_wizard("WizardView.Restart.OnError"));
	hideButton->setText(tr_wizard("hide.view"));
	leftButton->setText(QString());
	rightButton->setText(QString());
	spaceLabel->setText(QString());
}

// ---- the instance ---------------------------------------------------------------

VTOLaunchWizardView *VTOLaunchWizardView::existing()
{
	return instance_pointer().data();
}

VTOLaunchWizardView *VTOLaunchWizardView::instance()
{
	if (!instance_pointer()) {
		auto *view = new VTOLaunchWizardView();
		instance_pointer() = view;
		connect(view, &VTOLaunchWizardView::sigTryGetScheduleList, VTOChannelDataAPI::instance(),
			&VTOChannelDataAPI::startUpdateScheduleList, Qt::QueuedConnection);
		if (QWidget *main = studio_widget()) {
			on_studio_closing(view, [view] { view->close(); });
			// The wizard goes with the main window it greets for.
			// At once: the application object may be gone before a deferred delete runs.
			connect(main, &QObject::destroyed, view, [view] { delete view; });
		}
	}
	return instance_pointer().data();
}

void VTOLaunchWizardView::setTimeScale(double factor)
{
	g_time_scale = factor > 0 ? factor : 1.0;
}

QString VTOLaunchWizardView::crashDumpFolder()
{
	return vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/crashDump");
}

VTOLaunchWizardView::VTOLaunchWizardView() : VTOWindow(nullptr), ui(new Ui::VTOLaunchWizardView)
{
	instance_pointer() = this;
	setObjectName(QStringLiteral("VTOLaunchWizardView"));
	setProperty("type", QStringLiteral("normal"));
	ui->setupUi(content());
	ui->retranslateUi(this);
	ui->banerPointLayout->setAlignment(Qt::AlignCenter);
	setHasMinButton(true);
	setHasHLine(false);
	setMoveInContent(true);
	vto_add_css(this, {QStringLiteral("VTOLaunchWizardView")});

	initBannerArea();

	auto *alert = new VTOWizardInfoView(Alert, this);
	alert->setObjectName(QStringLiteral("alertView"));
	ui->infoLayout->addWidget(alert, 0, 0, 1, 2);
	alert->hide();
	m_alertView = alert;
	onDumpCreated();
	// This run's notice, in the user's language, for the next start to show.
	vto_set_crash_notice(crashDumpFolder().toUtf8().constData(),
			     tr_wizard("WizardView.Crash.Title").toUtf8().constData(),
			     tr_wizard("WizardView.Crash.Content").toUtf8().constData());

	auto *schedule = new VTOWizardInfoView(Calendar, this);
	ui->infoLayout->addWidget(schedule, 1, 0, 1, 2);
	schedule->installEventFilter(this);
	auto *refresh = new QPushButton(schedule);
	refresh->setObjectName(QStringLiteral("refreshBtn"));
	refresh->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	if (auto *rowLayout = qobject_cast<QHBoxLayout *>(schedule->layout()))
		rowLayout->addWidget(refresh, 0, Qt::AlignRight | Qt::AlignVCenter);
	connect(refresh, &QPushButton::clicked, this, &VTOLaunchWizardView::scheduleClicked, Qt::QueuedConnection);
	m_scheduleView = schedule;
	updateInfoView(tr_wizard("WizardView.NoSchedule"));

	auto *blog = new VTOWizardInfoView(Blog, this);
	blog->setObjectName(QStringLiteral("buttonInfoView"));
	blog->setTitleText(tr_wizard("WizardView.Blog"));
	blog->setProperty("url", vto::settings::value(vto_is_match_current_language(QLocale::Korean)
							      ? QString::fromLatin1(vto::settings::k_blog_kr_url)
							      : QString::fromLatin1(vto::settings::k_blog_en_url)));
	ui->infoLayout->addWidget(blog, 2, 0);
	connect(blog, &QPushButton::clicked, this, &VTOLaunchWizardView::onUrlButtonClicked);

	auto *discord = new VTOWizardInfoView(Discord, this);
	discord->setObjectName(QStringLiteral("buttonInfoView"));
	discord->setTitleText(tr_wizard("WizardView.Discord"));
	discord->setProperty("url", VTOSyncServerManager::instance()->getDiscordUrl());
	ui->infoLayout->addWidget(discord, 2, 1);
	connect(discord, &QPushButton::clicked, this, &VTOLaunchWizardView::onUrlButtonClicked);

	connect(ui->hideButton, &QPushButton::clicked, this, &VTOLaunchWizardView::hideView);
	connect(this, &VTOLaunchWizardView::mouseClicked, this, &VTOLaunchWizardView::onBannerClicked,
		Qt::QueuedConnection);
	ui->wizardScrollArea->verticalScrollBar()->setObjectName(QStringLiteral("wizardVetialBar"));

	refreshBannerView();
	startUpdateBanner();

	for (QWidget *watched : {static_cast<QWidget *>(ui->bannerFrame), static_cast<QWidget *>(ui->stackedWidget)}) {
		watched->setMouseTracking(true);
		watched->installEventFilter(this);
	}
	installEventFilter(this);

	ui->tipsLabel->setText(
		QStringLiteral("<p style=\"line-height:1.2;\">%1</p>").arg(tr_wizard("WizardView.Restart.OnError")));
	setCurrentBannerIndex(0, false);

	setFixedWidth(648);
	setMinimumHeight(510);
	setWidthResizeEnabled(false);
	addMacTopMargin();

	const bool dontShow = dontShowConfig();
	log_info(false, k_module, __FILE__, __LINE__, "get dont show config is %d", dontShow ? 1 : 0);
	ui->checkBox->setChecked(dontShow);
}

VTOLaunchWizardView::~VTOLaunchWizardView()
{
	removeDumpInfoFiles();
	delete ui;
	ui = nullptr;
	m_updateTimer.reset();
	m_arrowTimer.reset();
}

bool VTOLaunchWizardView::dontShowConfig() const
{
	config_t *config = global_config();
	return config && config_get_bool(config, "LauncherConfig", "DontShow");
}

void VTOLaunchWizardView::storeDontShow(bool dontShow)
{
	config_t *config = global_config();
	if (!config)
		return;
	config_set_bool(config, "LauncherConfig", "DontShow", dontShow);
	config_save_safe(config, "tmp", nullptr);
}

// ---- showing and hiding ---------------------------------------------------------------

void VTOLaunchWizardView::firstShow(QWidget *)
{
	updateUserInfo();
	QTimer::singleShot(wizard_scaled_ms(1000), this, [this] { launchShow(); });
}

void VTOLaunchWizardView::launchShow()
{
	if (vto_get_app_exiting())
		return;
	m_launchShown = true;
	log_info(false, k_module, __FILE__, __LINE__, "launch show");
	if (m_bannerScroll)
		m_bannerScroll->horizontalScrollBar()->setValue(0);
	show();
	const int height = property("type").toString() == QLatin1String("normal") ? 660 : 774;
	resize(650, height);
	activateWindow();
	raise();
	if (QWidget *main = vto_get_main_view())
		vto_aligin_to_widget_center(this, main);
	checkModalStack();
	for (auto &fn : std::exchange(m_afterFirstShow, {}))
		if (fn)
			fn(this);
}

void VTOLaunchWizardView::runOnFirstShow(std::function<void(QWidget *)> fn)
{
	if (m_launchShown) {
		if (fn)
			fn(this);
		return;
	}
	m_afterFirstShow.push_back(std::move(fn));
}

void VTOLaunchWizardView::checkModalStack()
{
	if (!vto_has_modal_view())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "check stack");
	if (QWidget *main = vto_get_main_view()) {
		main->raise();
		main->activateWindow();
	}
}

void VTOLaunchWizardView::singletonWakeup()
{
	if (!m_launchShown) {
		firstShow(nullptr);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "launch singletonWakeup");
	show();
	if (isMinimized())
		setWindowState(windowState() & ~Qt::WindowMinimized);
	raise();
	activateWindow();
}

void VTOLaunchWizardView::hideView()
{
	hide();
	if (vto_get_app_exiting())
		return;
	if (!m_allLoaded) {
		m_updateAttempts = 0;
		startUpdateBanner();
	}
	const bool dontShow = ui->checkBox->isChecked();
	log_info(false, k_module, __FILE__, __LINE__, "set dont show config is %d", dontShow ? 1 : 0);
	storeDontShow(dontShow);
}

void VTOLaunchWizardView::closeEvent(QCloseEvent *event)
{
	// Closing only hides: the one window lives as long as the process.
	event->ignore();
	hideView();
}

void VTOLaunchWizardView::updateLangcherTips()
{
	ui->tipsLabel->setTextFormat(Qt::PlainText);
	ui->tipsLabel->setText(tr_wizard("WizardView.Restart.OnError"));
}

void VTOLaunchWizardView::updateUserInfo()
{
	QPixmap pixmap;
	if (!vto_get_velto_user_thumbnail(pixmap) || pixmap.isNull())
		pixmap = vto_shared_paint_svg(channel_data::g_defaultHeaderIcon, QSize(200, 200));
	ui->userThumbnailLabel->setPixmap(vto_shared_circle_mask_image(pixmap));
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	QString name = callbacks ? callbacks->vto_get_velto_nickname().trimmed() : QString();
	// A profile no back end answered for has no nickname: the address's name part, else no name.
	if (name.isEmpty() && callbacks)
		name = callbacks->vto_get_velto_email().section(QLatin1Char('@'), 0, 0).trimmed();
	ui->nickNameLabel->setText(name.isEmpty() ? QStringLiteral("Hello!") : QStringLiteral("Hello, %1!").arg(name));
}

// ---- links --------------------------------------------------------------------------

void VTOLaunchWizardView::onUrlButtonClicked()
{
	const QObject *row = sender();
	if (!row)
		return;
	QString url = row->property("url").toString();
	if (url.contains(QLatin1String("%1")))
		url = url.arg(help_language_code());
	// Only web pages open; a bad setting or policy never starts a program.
	vto::openWebPage(QUrl(url));
}

// ---- the channel store's messages ------------------------------------------------------

void VTOLaunchWizardView::handleInfoMessage(const QVariantMap &info)
{
	const int type = info.value(QStringLiteral("type")).toInt();
	const QVariantMap msg = info.value(QStringLiteral("msg")).toMap();
	switch (type) {
	case 1:
		updateScheduleInfo(msg);
		break;
	case 5:
		updateScheduleLoading(msg);
		break;
	case 6:
		showCrashInfo(msg);
		break;
	default:
		break;
	}
}

void VTOLaunchWizardView::updateScheduleInfo(const QVariantMap &msg)
{
	QString title;
	QString time;
	QString platform;
	if (msg.contains(channel_data::g_errorString)) {
		title = tr_wizard("WizardView.ScheduleError");
		showScheduleErrorAlert(msg);
	} else if (msg.contains(channel_data::g_timeStamp)) {
		const QDateTime start =
			QDateTime::fromSecsSinceEpoch(msg.value(channel_data::g_timeStamp).toLongLong());
		const bool today = start.date().daysTo(QDate::currentDate()) == 0;
		const QString format = today ? QStringLiteral("<p style=\"color:#EFFC35;\">%1</p>")
					     : QStringLiteral("<p style=\"color:#BABABA;\">%1</p>");
		time = format.arg(formatWizardTime(start));
		title = msg.value(channel_data::g_nickName).toString();
		platform = msg.value(QStringLiteral("channel_name")).toString();
	} else {
		title = tr_wizard("WizardView.NoSchedule");
	}
	updateInfoView(title, time, platform);
}

void VTOLaunchWizardView::updateInfoView(const QString &title, const QString &timeStr, const QString &plaform)
{
	if (!m_scheduleView)
		return;
	m_scheduleView->setInfo(getElidedText(m_scheduleView, title, 436), timeStr,
				plaform.isEmpty() ? QString() : translatePlatformName(plaform));
}

void VTOLaunchWizardView::updateScheduleLoading(const QVariantMap &msg)
{
	if (m_scheduleView)
		m_scheduleView->setLoading(msg.value(channel_data::g_veltoState).toInt() == 0);
}

void VTOLaunchWizardView::scheduleClicked()
{
	vto_ui_step(false, "widzard", "schedule refresh", "clicked", __FILE__, __LINE__);
	m_refreshRequested = true;
	emit sigTryGetScheduleList();
}

void VTOLaunchWizardView::showScheduleErrorAlert(const QVariantMap &msg)
{
	if (!m_refreshRequested || !isVisible())
		return;
	const QVariant stored = msg.value(channel_data::g_errorRetdata);
	const VTOErrorHandler::RetData record = stored.canConvert<VTOErrorHandler::RetData>()
							? stored.value<VTOErrorHandler::RetData>()
							: VTOErrorHandler::RetData();
	VTOErrorHandler::instance()->directShowAlert(record, this);
	m_refreshRequested = false;
}

// ---- the crash notice -------------------------------------------------------------------

QString VTOLaunchWizardView::latestDumpInfoFile() const
{
	const QFileInfoList files =
		QDir(crashDumpFolder())
			.entryInfoList({QStringLiteral("dumpInfo*")}, QDir::Files | QDir::NoSymLinks, QDir::Time);
	return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

void VTOLaunchWizardView::removeDumpInfoFiles()
{
	QDir folder(crashDumpFolder());
	for (const QString &name :
	     folder.entryList({QStringLiteral("dumpInfo*")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden))
		folder.remove(name);
}

void VTOLaunchWizardView::onDumpCreated()
{
	QJsonObject object;
	const QString path = latestDumpInfoFile();
	if (!path.isEmpty()) {
		const QByteArray data = vto_read_data(path);
		if (!data.isEmpty())
			object = QJsonDocument::fromJson(data).object();
	}
	// A kill leaves no notice of its own, only the recording it cut short.
	const QStringList cut = take_cut_recordings();
	if (!cut.isEmpty()) {
		if (object.value(QLatin1String(k_crash_content)).toString().isEmpty()) {
			object.insert(QLatin1String(k_crash_title), lookup_text("WizardView.Crash.Title"));
			object.insert(QLatin1String(k_crash_content), lookup_text("WizardView.Crash.Content"));
			object.insert(QLatin1String(k_crash_time),
				      QFileInfo(cut.first()).lastModified().toMSecsSinceEpoch());
		}
		QString content = object.value(QLatin1String(k_crash_content)).toString();
		for (const QString &file : cut)
			content += QLatin1Char('\n') + lookup_text("WizardView.Crash.Recording").arg(file);
		object.insert(QLatin1String(k_crash_content), content);
	}
	showCrashInfo(object.toVariantMap());
}

void VTOLaunchWizardView::showCrashInfo(const QVariantMap &msg)
{
	const QString title = msg.value(QLatin1String(k_crash_title)).toString();
	const QString content = msg.value(QLatin1String(k_crash_content)).toString();
	const QDateTime time = QDateTime::fromMSecsSinceEpoch(msg.value(QLatin1String(k_crash_time)).toLongLong());
	if (m_alertView) {
		m_alertView->setTitleText(title + QLatin1Char('\n') + content);
		m_alertView->setTipText(formatWizardTime(time));
	}
	if (content.isEmpty()) {
		setAlertVisible(false);
		log_info(false, k_module, __FILE__, __LINE__, "dump info file not found");
	} else {
		setAlertVisible(true);
		QTimer::singleShot(wizard_scaled_ms(60000), this, [this] { setAlertVisible(false); });
	}
	removeDumpInfoFiles();
}

void VTOLaunchWizardView::setAlertVisible(bool on)
{
	if (m_alertView)
		m_alertView->setVisible(on);
	vto_flush_style(this, "type", on ? QStringLiteral("alert") : QStringLiteral("normal"));
}

// ---- events ---------------------------------------------------------------------------

bool VTOLaunchWizardView::eventFilter(QObject *watched, QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress: {
		emit mouseClicked(watched);
		const bool window = watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow();
		log_debug(false, k_module, __FILE__, __LINE__, " clicked obj %s win %d",
			  watched->objectName().toUtf8().constData(), window ? 1 : 0);
		break;
	}
	case QEvent::MouseMove:
	case QEvent::HoverEnter:
	case QEvent::HoverLeave:
	case QEvent::HoverMove:
		delayCheckButtonsState();
		break;
	case QEvent::Wheel: {
		auto *wheel = static_cast<QWheelEvent *>(event);
		const QVariant index = watched->property("index");
		const int watchedIndex = index.isValid() ? index.toInt() : 0;
		if (watchedIndex == currentBannerIndex() && !wheel->pixelDelta().isNull())
			wheelChangeBannerView(wheel->pixelDelta().x() < 0);
		return true;
	}
	default:
		break;
	}
	return VTOWindow::eventFilter(watched, event);
}
