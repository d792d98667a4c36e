/*
 * Shows the lab list with a detail page and an open button, and turns labs on and off. A click on
 * a row goes through labItemChanged to updateLabPage, which reads the lab's state from the
 * manager, sets the button and loads the detail page. A click on the button goes to openLab or
 * closeLab, which may install the lab or ask for a restart before changing it. The button's
 * "selected" property holds the shown state, and changeOpenButtonState brings the button, the
 * detail page and the manager's saved state in line with each other.
 */
#include "VTOLaboratory.h"
#include "VTOLaboratoryInstallView.h"
#include "VTOLaboratoryManage.h"

#include "locale.hpp"
#include "main/studio-window-calls.hpp"
#include "message-boxes.hpp"
#include "panel-cookies.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/live-controls.h>
#include <host-api/source-names.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

namespace {

VTOLaboratoryManage *laboratory_manager()
{
	return VTOLaboratoryManage::instance();
}

vto_frontend_callbacks *callbacks()
{
	return vto_frontend_get_callbacks();
}

// Without a callback table the click is dropped silently. For labs that need no install, this call
// is the whole effect of the button.
void click_open_button(const QString &labId, bool open)
{
	if (vto_frontend_callbacks *table = callbacks())
		table->vto_laboratory_click_open_button(labId, open);
}

QString laboratory_text(const char *key)
{
	return lookup_text(key);
}

} // namespace

// ---- one row ----

VTOLaboratoryItem::VTOLaboratoryItem(const QString &labId, const QString &title, QWidget *parent)
	: QPushButton(parent), m_labId(labId), m_title(title)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOLaboratoryItem"));
	setCheckable(true);
	setAutoExclusive(true);
	resize(458, 61);
	auto *layout = new QHBoxLayout(this);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	m_label = new QLabel(title, this);
	m_label->setObjectName(QStringLiteral("label_text"));
	m_label->setWordWrap(true);
	layout->addWidget(m_label);
	// toggled fires for the row that becomes checked and for the one the group unchecks, so both
	// labels are restyled.
	connect(this, &QAbstractButton::toggled, this, &VTOLaboratoryItem::statusChanged);
	// The row filters its own events, so eventFilter sees the row itself as watched and can follow
	// the hover state.
	installEventFilter(this);
}

VTOLaboratoryItem::~VTOLaboratoryItem() = default;

void VTOLaboratoryItem::statusChanged(bool isChecked)
{
	vto_flush_style(m_label, "select", isChecked);
}

bool VTOLaboratoryItem::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this && event->type() == QEvent::HoverEnter)
		vto_flush_style(this, "hovered", true);
	else if (watched == this && event->type() == QEvent::HoverLeave)
		vto_flush_style(this, "hovered", false);
	return QPushButton::eventFilter(watched, event);
}

// ---- the dialog ----

VTOLaboratory::VTOLaboratory(QWidget *parent) : VTODialogView(parent)
{
	// At most one row is checked, and none until one is picked; updateLabPage treats a null
	// checkedItem() as the default page.
	m_group.setExclusive(true);
	laboratory_manager()->logStatus(QStringLiteral("laboratory view init"));
	vto_add_css(this, {QStringLiteral("VTOLaboratory")});

	QWidget *form = content();
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("VTOLaboratory"));
	auto *top = new QVBoxLayout(form);
	top->setSpacing(0);
	top->setContentsMargins(0, 0, 0, 0);
	auto *row = new QHBoxLayout;
	row->setSpacing(0);
	top->addLayout(row, 1);

	auto *listFrame = new QFrame(form);
	listFrame->setObjectName(QStringLiteral("frame_labList"));
	listFrame->setLineWidth(0);
	auto *frameLayout = new QVBoxLayout(listFrame);
	frameLayout->setContentsMargins(0, 0, 0, 0);
	m_scrollArea = new QScrollArea(listFrame);
	m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
	m_scrollArea->setFrameShape(QFrame::NoFrame);
	m_scrollArea->setLineWidth(0);
	m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	m_scrollArea->setWidgetResizable(true);
	// Made without a parent because setWidget hands it to the scroll area; its layout has to be in
	// place before that call for the contents to show.
	auto *listWidget = new QWidget;
	listWidget->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	m_listLayout = new QVBoxLayout(listWidget);
	m_listLayout->setSpacing(0);
	m_scrollArea->setWidget(listWidget);
	frameLayout->addWidget(m_scrollArea);
	row->addWidget(listFrame);

	auto *lineView = new QLabel(form);
	lineView->setObjectName(QStringLiteral("lineView"));
	lineView->setFixedWidth(1);
	row->addWidget(lineView);

	auto *right = new QVBoxLayout;
	right->setSpacing(18);
	right->setContentsMargins(30, 30, 30, 10);
	auto *header = new QHBoxLayout;
	header->setSpacing(0);
	m_titleLabel = new QLabel(laboratory_text("laboratory.default.title"), form);
	m_titleLabel->setObjectName(QStringLiteral("labTitleLabel"));
	m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	m_openLabel = new QLabel(form);
	m_openLabel->setObjectName(QStringLiteral("openLabel"));
	m_openLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	m_openButton = new QPushButton(form);
	m_openButton->setObjectName(QStringLiteral("openButton"));
	m_openButton->setFlat(true);
	header->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
	header->addStretch();
	header->addWidget(m_openLabel, 0, Qt::AlignVCenter);
	header->addSpacing(6);
	header->addWidget(m_openButton, 0, Qt::AlignVCenter);
	right->addLayout(header);

	m_stack = new QStackedWidget(form);
	m_stack->setObjectName(QStringLiteral("stackedWidget"));
	auto *defaultPage = new QWidget;
	defaultPage->setObjectName(QStringLiteral("page"));
	auto *defaultLayout = new QVBoxLayout(defaultPage);
	defaultLayout->setSpacing(0);
	defaultLayout->setContentsMargins(0, 0, 0, 0);
	m_defaultDesc = new QTextEdit(defaultPage);
	m_defaultDesc->setObjectName(QStringLiteral("defaultDescLabel"));
	m_defaultDesc->setReadOnly(true);
	m_defaultDesc->setAcceptRichText(false);
	m_defaultDesc->setTextInteractionFlags(Qt::NoTextInteraction);
	defaultLayout->addWidget(m_defaultDesc);
	defaultLayout->addStretch();
	auto *emptyPage = new QWidget;
	emptyPage->setObjectName(QStringLiteral("page_2"));
	// The order fixes the indexes updateLabPage uses: 0 is the default description and 1 the blank
	// page. The detail page joins behind them, at 2, when a lab is first shown.
	m_stack->addWidget(defaultPage);
	m_stack->addWidget(emptyPage);
	m_stack->setCurrentIndex(1);
	right->addWidget(m_stack, 1);
	row->addLayout(right, 1);

	auto *lineView1 = new QLabel(form);
	lineView1->setObjectName(QStringLiteral("lineView1"));
	lineView1->setFixedHeight(1);
	top->addWidget(lineView1);
	auto *bottom = new QHBoxLayout;
	bottom->setSpacing(0);
	bottom->setContentsMargins(0, 19, 0, 19);
	bottom->addStretch();
	auto *closeButton = new QPushButton(laboratory_text("Close"), form);
	closeButton->setObjectName(QStringLiteral("closeButton"));
	closeButton->setFixedSize(128, 40);
	bottom->addWidget(closeButton);
	bottom->addSpacing(30);
	top->addLayout(bottom);
	connect(closeButton, &QPushButton::clicked, this, &VTOLaboratory::on_closeButton_clicked);
	connect(m_openButton, &QPushButton::clicked, this, &VTOLaboratory::on_openButton_clicked);

	setFixedSize(820, 600);
	setWindowTitle(laboratory_text("Basic.MainMenu.File.laboratory"));
	initLabItems();

	// With no browser panel m_detailPage stays null: labs can still be listed and switched, and
	// the code that uses the page skips it.
	if (browser_panel_ex) {
		m_detailPage = browser_panel_ex->newBrowserWidgetEx(nullptr, "about:blank", std::string(), nullptr, {},
								    true, QColor(39, 39, 39),
								    "html, body{ background-color: #272727; }", false);
	}
	if (m_detailPage) {
		// The callback acts only if the dialog's id still checks out and this pointer is still
		// set, so a load that ends after the page is destroyed is ignored.
		const QPointer<QCefWidget> page = m_detailPage;
		const quint64 self = vto_get_qobject_id(this);
		connect(m_detailPage, &QCefWidget::loadEnded, this, [this, self, page] {
			if (!vto_check_qobject_id(this, self) || !page)
				return;
			// changeOpenButtonState sends the state before loadDetailPage starts the load, so the
			// new page would miss it; sending it again at load end gives that page its first
			// state.
			page->sendMessage(
				QStringLiteral("veltoLab"),
				QString::fromUtf8(QJsonDocument(buttonStateMessage()).toJson(QJsonDocument::Compact)));
		});
		connect(m_detailPage, &QCefWidget::msgRecevied, this,
			[this, self](const QString &, const QJsonObject &message) {
				if (vto_check_qobject_id(this, self))
					onDetailPageMessage(message);
			});
	}
	// buttonClicked follows clicks rather than state changes, so clicking the row that is already
	// checked also refreshes the page.
	connect(&m_group, &QButtonGroup::buttonClicked, this, &VTOLaboratory::labItemChanged);

	m_defaultDesc->setText(laboratory_text("laboratory.default.desc"));
	// Done after setText, which replaces the content this format applies to. The cursor is at the
	// start, so the margin goes to the first paragraph.
	QTextCursor cursor = m_defaultDesc->textCursor();
	QTextBlockFormat format = cursor.blockFormat();
	format.setBottomMargin(10);
	cursor.setBlockFormat(format);
	m_defaultDesc->setTextCursor(cursor);

	// Closing destroys the dialog, so it must be made with new, and a pointer kept elsewhere must
	// not be used after the close.
	setAttribute(Qt::WA_DeleteOnClose);
	setResizeEnabled(false);
	m_listLayout->setContentsMargins(12, 12, m_scrollArea->verticalScrollBar()->isVisible() ? 0 : 12, 10);
	laboratory_manager()->requestLabJsonData();
	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		if (m_detailPage)
			m_detailPage->closeBrowser();
		return true;
	});
}

VTOLaboratory::~VTOLaboratory()
{
	laboratory_manager()->logStatus(QStringLiteral("laboratory view release"));
	// The page is made without a parent and joins the stack only when a lab is first shown;
	// deleting it here covers a dialog closed before that. Deleting null does nothing.
	delete m_detailPage;
}

// Rows start without a parent and get one when the layout takes them. The casts from
// QAbstractButton rely on m_group holding nothing but VTOLaboratoryItem objects, so no other kind
// of button may join it.
void VTOLaboratory::initLabItems()
{
	for (const QString &id : laboratory_manager()->getLabIdList())
		m_group.addButton(
			new VTOLaboratoryItem(id, laboratory_manager()->getLabString(id, QStringLiteral("title"))));
	for (QAbstractButton *button : m_group.buttons()) {
		m_listLayout->addWidget(button);
		static_cast<VTOLaboratoryItem *>(button)->setScrollArea(m_scrollArea);
	}
	m_listLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::MinimumExpanding));
}

QList<VTOLaboratoryItem *> VTOLaboratory::items() const
{
	QList<VTOLaboratoryItem *> rows;
	for (QAbstractButton *button : m_group.buttons())
		rows.append(static_cast<VTOLaboratoryItem *>(button));
	return rows;
}

VTOLaboratoryItem *VTOLaboratory::checkedItem() const
{
	return static_cast<VTOLaboratoryItem *>(m_group.checkedButton());
}

// The shown state is read back from the style property, kept as the text "true" or "false". Before
// the first changeOpenButtonState it is unset, reads as empty text and counts as not selected.
bool VTOLaboratory::isOpenButtonSelected() const
{
	return m_openButton->property("selected").toString() == QLatin1String("true");
}

void VTOLaboratory::showEvent(QShowEvent *event)
{
	// Replaces the blank page set in the constructor before the base class handles the show event.
	updateLabPage();
	VTODialogView::showEvent(event);
}

void VTOLaboratory::on_closeButton_clicked()
{
	close();
}

// With no checked row it shows the default page and hides the button. Otherwise it sets the blank
// page first and loadDetailPage replaces it, so the blank one remains if there is no browser or no
// page path.
void VTOLaboratory::updateLabPage()
{
	VTOLaboratoryItem *item = checkedItem();
	const int index = item ? 1 : 0;
	laboratory_manager()->logStatus(QStringLiteral("laboratory view show page index is %1").arg(index));
	m_stack->setCurrentIndex(index);
	if (!item) {
		laboratory_manager()->logStatus(QStringLiteral("laboratory show default page no selected item"));
		m_titleLabel->setText(laboratory_text("laboratory.default.title"));
		m_openLabel->hide();
		m_openButton->hide();
		return;
	}
	const QString id = item->labId();
	const QString title = laboratory_manager()->getLabString(id, QStringLiteral("title"));
	m_titleLabel->setText(title);
	// A lab whose version is too high is shown unchecked with its button disabled, whatever was
	// saved: used state true and tooHigh true give shown false. changeOpenButtonState below also
	// saves the value it shows.
	const bool tooHigh = laboratory_manager()->isLabVersionTooHigh(id);
	const bool shown = !tooHigh && laboratory_manager()->getLabUsedState(id);
	const QString state = shown ? QStringLiteral("checked") : QStringLiteral("unchecked");
	if (laboratory_manager()->isPluginLab(id))
		laboratory_manager()->logStatus(
			QStringLiteral(
				"currently showing plugin type objects, lab id is %1 , lab name is %2 , checked is %3")
				.arg(id, title, state));
	else
		laboratory_manager()->logStatus(
			QStringLiteral(
				"currently showing other type object, lab id is %1 , lab name is %2 , checked is %3")
				.arg(id, title, state));
	m_openLabel->show();
	m_openButton->show();
	m_openButton->setEnabled(!tooHigh);
	changeOpenButtonState(id, shown);
	loadDetailPage(id);
}

// Uses the lab's own page if that file exists, and the app's page path when the first path is
// empty or its file is missing.
void VTOLaboratory::loadDetailPage(const QString &labId)
{
	QString path = laboratory_manager()->getDetailPagePath(labId);
	if (!path.isEmpty() && QFileInfo::exists(path)) {
		laboratory_manager()->logStatus(QStringLiteral("currently detail page file path is existed"));
		laboratory_manager()->logStatusPrivate(
			QStringLiteral("currently detail page lab id is %1 , file path is ").arg(labId) + path);
	} else {
		laboratory_manager()->logStatus(QStringLiteral("currently detail page file path is not existed"));
		path = laboratory_manager()->getAppDetailPagePath(labId);
		laboratory_manager()->logStatusPrivate(
			QStringLiteral("currently detail app page lab id is %1 , file path is ").arg(labId) + path);
	}
	if (!m_detailPage || path.isEmpty())
		return;
	// A downloaded page talks to the studio: it may read its own folder only.
	m_detailPage->confineToFolder(QFileInfo(path).absolutePath());
	QUrl url = QUrl::fromLocalFile(path);
	url.setQuery(QStringLiteral("lang=") + vto_get_current_language_short_str());
	m_detailPage->loadUrl(url.toString(QUrl::FullyEncoded).toStdString());
	// removeWidget takes the page out of the stack without deleting it, so the same browser widget
	// serves one lab after another.
	if (m_stack->indexOf(m_detailPage) >= 0)
		m_stack->removeWidget(m_detailPage);
	m_stack->addWidget(m_detailPage);
	m_stack->setCurrentWidget(m_detailPage);
}

void VTOLaboratory::labItemChanged(QAbstractButton *button)
{
	auto *item = static_cast<VTOLaboratoryItem *>(button);
	if (item->scrollArea())
		item->scrollArea()->ensureWidgetVisible(item, 50, 50);
	laboratory_manager()->logStatus(QStringLiteral("user click lab title is %1").arg(item->labTitle()));
	updateLabPage();
}

void VTOLaboratory::on_openButton_clicked()
{
	VTOLaboratoryItem *item = checkedItem();
	if (!item)
		return;
	const QString id = item->labId();
	// The click itself doesn't change the button's look; openLab or closeLab decides, and a
	// declined question leaves it as it was.
	if (isOpenButtonSelected()) {
		laboratory_manager()->logStatus(
			QStringLiteral("user click open checkbox button state is unchecked, lab id is %1 ").arg(id));
		closeLab(id);
		return;
	}
	laboratory_manager()->logStatus(
		QStringLiteral("user click open checkbox button state is checked , lab id is %1 ").arg(id));
	// Kept in a named variable because constData() points into it and must stay valid through the
	// log call.
	const QByteArray title = item->labTitle().toUtf8();
	vto_logex(false, VTO_LOG_INFO, "LaboratoryModule", __FILE__, __LINE__, {{"labPluginId", title.constData()}}, 0,
		  "user click open checkbox button state is checked");
	openLab(id);
}

// A lab that needs no install goes straight to the callback, one already downloaded skips to the
// restart check, and the rest run the install view first and act on its result code.
void VTOLaboratory::openLab(const QString &labId)
{
	if (!laboratory_manager()->getLabBool(labId, QStringLiteral("needInstall"))) {
		laboratory_manager()->logStatus(
			QStringLiteral("user click is not need install, lab id is %1").arg(labId));
		click_open_button(labId, true);
		return;
	}
	if (laboratory_manager()->checkLabDownloadedSuccessfully(labId)) {
		laboratory_manager()->logStatus(
			QStringLiteral(
				"The current lab is downloaded successfully, no installation is required, lab id is %1")
				.arg(labId));
		openLabWithRestartCheck(labId, false);
		return;
	}
	laboratory_manager()->logStatus(QStringLiteral("show user install view"));
	int code = 0;
	// A runner, if set, stands in for the install view and must return the same result codes.
	if (m_installRunner) {
		code = m_installRunner(labId, this);
	} else {
		VTOLaboratoryInstallView view(labId, this);
		code = view.exec();
	}
	switch (code) {
	case VTOLaboratoryInstallView::Installed:
		if (!laboratory_manager()->isPluginLab(labId)) {
			laboratory_manager()->logStatus(QStringLiteral("install non-plugin type lab success"));
			openLabWithRestartCheck(labId, true);
			return;
		}
		// The install made the record: opening loads the module it brought,
		// after the same checks a later start makes.
		laboratory_manager()->logStatus(
			QStringLiteral("start loading the plugins in the plugin directory, lab id is %1").arg(labId));
		// A plugin lab has to pass this check even after a successful install; failing it shows
		// the same alert as OtherFailure and leaves the button unchanged.
		if (laboratory_manager()->checkLabDownloadedSuccessfully(labId)) {
			laboratory_manager()->logStatus(
				QStringLiteral("loading the plugins in the plugin directory success, lab id is %1")
					.arg(labId));
			laboratory_manager()->logStatus(QStringLiteral("install plugin type lab success"));
			openLabWithRestartCheck(labId, true);
			return;
		}
		laboratory_manager()->logStatus(
			QStringLiteral("loading the plugins in the plugin directory failed, lab id is %1").arg(labId));
		laboratory_manager()->logStatus(QStringLiteral("install plugin type lab failed"));
		vto_alert_error_message(nullptr, laboratory_text("Alert.Title"),
					laboratory_text("laboratory.item.open.other.reason.failed.text"),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	case VTOLaboratoryInstallView::NetworkFailed:
		laboratory_manager()->logStatus(QStringLiteral("install lab network error"));
		VTOAlertView::warning(nullptr, laboratory_text("Alert.Title"),
				      laboratory_text("laboratory.item.open.network.failed.text"), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
		return;
	case VTOLaboratoryInstallView::NotServed:
		laboratory_manager()->logStatus(QStringLiteral("install lab: the lab host offers no such package"));
		VTOAlertView::warning(nullptr, laboratory_text("Alert.Title"),
				      laboratory_text("laboratory.item.open.not.served.text"), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
		return;
	case VTOLaboratoryInstallView::OtherFailure:
		laboratory_manager()->logStatus(QStringLiteral("install lab unkown error"));
		vto_alert_error_message(nullptr, laboratory_text("Alert.Title"),
					laboratory_text("laboratory.item.open.other.reason.failed.text"),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	// Other codes change nothing and show no message.
	default:
		return;
	}
}

// installPageEnter only selects the wording of the restart question. A lab that needs a restart
// isn't switched on here: its state is saved in showOpenRestartAlert once the studio is closing.
void VTOLaboratory::openLabWithRestartCheck(const QString &labId, bool installPageEnter)
{
	laboratory_manager()->logStatus(
		QStringLiteral("check if a restart is required to open the lab, lab id is %1").arg(labId));
	if (laboratory_manager()->getLabBool(labId, QStringLiteral("openRestart"))) {
		showOpenRestartAlert(labId, installPageEnter);
		return;
	}
	laboratory_manager()->logStatus(
		QStringLiteral("The current lab does not need to restart, lab id is %1").arg(labId));
	changeOpenButtonState(labId, true);
	click_open_button(labId, true);
}

namespace {

// Restarts the studio; false when there is none to restart.
void restart_studio()
{
	studio_restart_app();
}

} // namespace

// Returns whether the user agreed, not whether the studio restarts. Without a Yes nothing is saved
// and the button stays as it was.
bool VTOLaboratory::showOpenRestartAlert(const QString &labId, bool installPageEnter)
{
	laboratory_manager()->logStatus(
		QStringLiteral("The current lab show restart alert view , lab id is %1 , installPageEnter is %2")
			.arg(labId)
			.arg(installPageEnter ? 1 : 0));
	const QString message = installPageEnter
					? laboratory_text("laboratory.item.install.finished.restartapp.content")
					: laboratory_text("laboratory.item.open.restart.text");
	const auto answer =
		alert_question_with_buttons(this, laboratory_text("Confirm"), message,
					    QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton);
	if (answer != QDialogButtonBox::Yes) {
		laboratory_manager()->logStatus(
			QStringLiteral("user clicked not restart button, lab id is %1").arg(labId));
		return false;
	}
	laboratory_manager()->logStatus(QStringLiteral("user clicked restart now, lab id is %1").arg(labId));
	restart_studio();
	// Saved only when the main window is closing, so a restart that doesn't go ahead leaves the
	// saved state matching the running session. It goes straight to the manager, and the button is
	// left alone.
	if (vto_is_main_window_closing()) {
		laboratory_manager()->logStatus(
			QStringLiteral("user open lab button clicked restart now, current app is closing, lab id is %1")
				.arg(labId));
		laboratory_manager()->saveLabUsedState(labId, true);
	}
	return true;
}

void VTOLaboratory::closeLab(const QString &labId)
{
	if (!laboratory_manager()->getLabBool(labId, QStringLiteral("needInstall"))) {
		laboratory_manager()->logStatus(
			QStringLiteral("user close lab is not need install, lab id is %1 ").arg(labId));
		click_open_button(labId, false);
		return;
	}
	// A lab that needs a restart to close stays marked as used until the restart is under way;
	// without a Yes, both the saved state and the button are untouched.
	if (laboratory_manager()->getLabBool(labId, QStringLiteral("closeRestart"))) {
		laboratory_manager()->logStatus(QStringLiteral("show close lab restart alert view"));
		const auto answer = alert_question_with_buttons(
			this, laboratory_text("Confirm"), laboratory_text("laboratory.item.close.restart.text"),
			QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton);
		if (answer != QDialogButtonBox::Yes) {
			laboratory_manager()->logStatus(
				QStringLiteral("user close lab click not restart button, lab id is %1 ").arg(labId));
			return;
		}
		laboratory_manager()->logStatus(
			QStringLiteral("user close lab click restart button, lab id is %1 ").arg(labId));
		restart_studio();
		// The same rule as for opening: the new state is written only if the window is closing.
		if (vto_is_main_window_closing()) {
			laboratory_manager()->logStatus(QStringLiteral("user close lab button clicked restart now, "
								       "current app is closing, lab id is %1")
								.arg(labId));
			laboratory_manager()->saveLabUsedState(labId, false);
		}
		return;
	}
	laboratory_manager()->logStatus(QStringLiteral("user close lab is not restart, lab id is %1 ").arg(labId));
	changeOpenButtonState(labId, false);
	click_open_button(labId, false);
}

// Acts only for the lab whose row is checked. With lab 1 selected, a call for lab 2 returns at
// once, and lab 2's state is neither shown nor saved; code that must save it regardless has to
// call the manager itself.
void VTOLaboratory::changeOpenButtonState(const QString &labId, bool checked)
{
	VTOLaboratoryItem *item = checkedItem();
	if (!item || item->labId() != labId)
		return;
	laboratory_manager()->logStatus(
		QStringLiteral("change current lab open button check state, lab id is %1, lab title is %2 , check "
			       "state is %3 ")
			.arg(labId, item->labTitle(),
			     checked ? QStringLiteral("checked") : QStringLiteral("unchecked")));
	const QString value = checked ? QStringLiteral("true") : QStringLiteral("false");
	// Has to come before buttonStateMessage(), which reads this property to choose the action; the
	// other way round the page would be told the old state.
	vto_flush_style(m_openButton, "selected", value);
	vto_flush_style(m_openLabel, "selected", value);
	m_openLabel->setText(checked ? laboratory_text("laboratory.item.open.using")
				     : laboratory_text("laboratory.item.open.unused"));
	if (m_detailPage) {
		const QJsonObject message = buttonStateMessage();
		laboratory_manager()->logStatus(
			QStringLiteral("send detail page button js event is %1")
				.arg(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented))));
		m_detailPage->sendMessage(QStringLiteral("veltoLab"),
					  QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
	}
	laboratory_manager()->saveLabUsedState(labId, checked);
}

// Gives {"data":{"action":"enableButton"}} when the button is selected and "disableButton" in the
// same place otherwise. The action tells whether the lab is in use, not whether the button can be
// clicked.
QJsonObject VTOLaboratory::buttonStateMessage() const
{
	return QJsonObject{
		{QStringLiteral("data"),
		 QJsonObject{{QStringLiteral("action"), isOpenButtonSelected() ? QStringLiteral("enableButton")
									       : QStringLiteral("disableButton")}}}};
}

void VTOLaboratory::onDetailPageMessage(const QJsonObject &message)
{
	// A field that is missing or not a string becomes empty: {"page":"a","action":5} gives page
	// "a" with an empty action and info, and the callback still runs with those values.
	const auto field = [&message](const char *key) {
		const QJsonValue value = message.value(QLatin1String(key));
		return value.isString() ? value.toString() : QString();
	};
	const QString page = field("page");
	const QString action = field("action");
	const QString info = field("info");
	VTOLaboratoryItem *item = checkedItem();
	laboratory_manager()->logStatus(
		QStringLiteral("receive detail page js event , lab id is %1 , page is %2 , action is %3 , info is %4 ")
			.arg(item ? item->labId() : QString(), page, action, info));
	// The lab id is logged above but not passed on, so the receiver gets just the three fields the
	// page sent.
	if (vto_frontend_callbacks *table = callbacks())
		table->vto_laboratory_detail_page_js_event(page, action, info);
}
