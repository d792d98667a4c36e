/*
 * Runs a modal dialog that follows the main frame's visibility. exec() spins its own event loop,
 * held in m_loop; the buttons end it through QDialog's finished signal, and hideEvent() ends it
 * for a close or an outside hide. m_followingFrame marks hides that merely follow the frame, so
 * the loop survives them. Page addresses, from the constructor or arriving while the dialog is
 * open, pass the same web page check before a browser loads them.
 */
#include "VTOUpdateView.h"
#include "page-dialog-parts.hpp"

#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"
#include "main/VTOMainView.h"
#include "main/studio-window-calls.hpp"

#include <libjournal/journal.h>
#include <libwebview/browser.h>
#include <libwidgetkit/VTOKeyState.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>
#include <libwidgetkit/named-widget.hpp>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_update_view_module = "main/update";

QString update_view_text(const char *key)
{
	return QCoreApplication::translate("VTOUpdateView", key);
}

QSpacerItem *update_view_gap(int width, int height, bool horizontal)
{
	return horizontal ? new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Minimum)
			  : new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// The address comes from the back end: only a web page is loaded.
bool is_update_page(const QString &url)
{
	return !url.isEmpty() && vto::isWebPage(QUrl(url, QUrl::StrictMode));
}

} // namespace

struct VTOUpdateView::Form {
	QVBoxLayout *verticalLayout = nullptr;
	QLabel *updateTopDescription = nullptr;
	QFrame *middleWidget = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QLabel *lineView = nullptr;
	QHBoxLayout *horizontalBottomLayout = nullptr;
	QPushButton *nextUpdateBtn = nullptr;
	QPushButton *nowUpdateBtn = nullptr;

	void setupUi(QWidget *form)
	{
		form->setObjectName(QStringLiteral("VTOUpdateView"));
		verticalLayout = vto::ui::named_layout<QVBoxLayout>(form, "verticalLayout");

		updateTopDescription = add_update_advice_row(form, verticalLayout, QMargins(40, 40, 40, -1));
		verticalLayout->addItem(update_view_gap(20, 30, false));

		middleWidget =
			add_page_frame(form, verticalLayout, "horizontalLayout", "verticalLayout_2", verticalLayout_2);
		verticalLayout->addItem(update_view_gap(20, 30, false));

		lineView = add_update_line_row(form, verticalLayout);
		verticalLayout->addItem(update_view_gap(20, 19, false));

		// Fills in both button pointers through its reference parameters and names the buttons;
		// connectSlotsByName() later depends on those names.
		horizontalBottomLayout = add_update_buttons_row(form, verticalLayout, nextUpdateBtn, nowUpdateBtn);
	}
};

VTOUpdateView::VTOUpdateView(bool isForceUpdate, const QString &pageUrl, QWidget *parent)
	: VTODialogView(parent), ui(std::make_unique<Form>()), m_force(isForceUpdate), m_pageUrl(pageUrl)
{
	ui->setupUi(content());
	QMetaObject::connectSlotsByName(this);
	vto_track_key_state();

	vto_add_css(this, {QStringLiteral("VTOUpdateView")});
	setResizeEnabled(false);
	setHasMinButton(false);
	setHasCloseButton(false);
	setMoveInContent(true);

	if (is_update_page(pageUrl)) {
		m_page = add_dark_page(ui->middleWidget, ui->verticalLayout_2, pageUrl);
	} else if (!pageUrl.isEmpty()) {
		// An empty address passes silently; only a refused one is logged, and by its scheme alone.
		const QByteArray scheme = QUrl(pageUrl).scheme().toUtf8();
		log_warn(false, k_update_view_module, __FILE__, __LINE__,
			 "the release page is no web page (scheme \"%s\")", scheme.constData());
	}

	ui->updateTopDescription->setText(update_view_text("Update.Toptip.Advise.Text"));
	ui->nextUpdateBtn->setText(update_view_text("Update.Bottom.Next.Button.Text"));
	ui->nowUpdateBtn->setText(update_view_text("Update.Bottom.Force.Button.Text"));
	// The forced form leaves one button to answer with: the later button is taken out of the
	// layout and hidden, so the spacers centre the remaining one, whose text becomes the confirm.
	if (m_force) {
		ui->updateTopDescription->setText(update_view_text("Update.Toptip.Force.Text"));
		ui->horizontalBottomLayout->removeWidget(ui->nextUpdateBtn);
		ui->nextUpdateBtn->hide();
		ui->nowUpdateBtn->setText(update_view_text("Confirm"));
	}

	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		closePage();
		return true;
	});

	// Callers pass the controller, which lives in the main frame: the
	// frame is the parent's window.
	if (auto *frame = qobject_cast<VTOMainView *>(parent ? parent->window() : nullptr))
		connect(frame, &VTOMainView::isshowSignal, this, &VTOUpdateView::isShowMainView);

	// The sheet's "Win" form: no caption bar.
	setProperty("type", QStringLiteral("Win"));
	setHasCaption(false);

	on_studio_update_url_changed(this, [this](const QString &url) { updateBrowserUrl(url); });
}

VTOUpdateView::~VTOUpdateView() = default;

int VTOUpdateView::exec()
{
	// QDialog's own loop ends when the dialog is hidden; this one runs on
	// while the dialog follows a hidden main frame, until done() is called.
	const vto::ModalLoopScope scope(this);
	// A plain hide() ends the loop without setting a result, so the result must read Rejected from
	// the start; this also wipes the Accepted of an earlier run.
	setResult(Rejected);
	setModal(true);
	QEventLoop loop;
	// Set before show(), because hideEvent() needs it to end the loop; cleared afterwards, so that
	// later hides find no loop to quit.
	m_loop = &loop;
	connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
	show();
	loop.exec(QEventLoop::DialogExec);
	m_loop = nullptr;
	return result();
}

void VTOUpdateView::closePage()
{
	if (vto::browser::IBrowser *browser = vto::browser::browserOf(m_page))
		browser->close();
}

void VTOUpdateView::on_nextUpdateBtn_clicked()
{
	vto_ui_step(false, k_update_view_module, " VTOUpdateView NextUpdate Button", "Click", __FILE__, __LINE__);
	reject();
}

void VTOUpdateView::on_nowUpdateBtn_clicked()
{
	vto_ui_step(false, k_update_view_module, " VTOUpdateView NowUpdate Button", "Click", __FILE__, __LINE__);
	accept();
}

// hide() delivers its hide event before it returns, so the flag is up just while hideEvent() looks
// at it.
void VTOUpdateView::hideWithFrame()
{
	m_followingFrame = true;
	hide();
	m_followingFrame = false;
}

void VTOUpdateView::isShowMainView(bool isShow)
{
	if (isShow)
		show();
	else
		hideWithFrame();
}

void VTOUpdateView::updateBrowserUrl(const QString &url)
{
	// A refused address, an empty one included, changes neither m_pageUrl nor the page.
	if (!is_update_page(url)) {
		const QByteArray scheme = QUrl(url).scheme().toUtf8();
		log_warn(false, k_update_view_module, __FILE__, __LINE__,
			 "the new release page is no web page (scheme \"%s\"), the shown one stays",
			 scheme.constData());
		return;
	}
	m_pageUrl = url;
	if (vto::browser::IBrowser *browser = vto::browser::browserOf(m_page)) {
		browser->load(url);
		return;
	}
	// Opened without a page: the new one fills the empty middle.
	m_page = add_dark_page(ui->middleWidget, ui->verticalLayout_2, url);
}

// The key test does not look at m_force, so an optional update ignores Alt+F4 too. Any other close
// takes the page down before the base class handles the event.
void VTOUpdateView::closeEvent(QCloseEvent *event)
{
	// Alt+F4 would end a forced update without its confirm.
	if (vto_is_key_down(Qt::Key_Alt) && vto_is_key_down(Qt::Key_F4)) {
		event->ignore();
		return;
	}
	closePage();
	VTODialogView::closeEvent(event);
}

// quit() only marks the loop to end. When accept() hides the dialog, exec() reads result() after
// accept() has returned, so Accepted is in place even if the hide came first.
void VTOUpdateView::hideEvent(QHideEvent *event)
{
	VTODialogView::hideEvent(event);
	// Hidden by a close or from outside, as QDialog's own loop ends then;
	// the window manager's minimise and the frame's hide are no end.
	if (m_loop && !m_followingFrame && !event->spontaneous())
		m_loop->quit();
}

void VTOUpdateView::showEvent(QShowEvent *event)
{
	// The main frame is hidden (in the tray): the dialog waits until it is back.
	auto ownerHidden = [this] {
		QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
		return owner && !owner->isVisible();
	};
	if (ownerHidden()) {
		// Queued so that the show under way finishes first, then checked again since the frame may
		// be back by then. With this as context, the call is dropped if the dialog is destroyed.
		// Opened over a hidden frame: exec() shows the dialog, this hides it with the flag up, the
		// loop runs on, and isShowMainView(true) shows it again.
		QMetaObject::invokeMethod(
			this,
			[this, ownerHidden] {
				if (ownerHidden())
					hideWithFrame();
			},
			Qt::QueuedConnection);
	}
	VTODialogView::showEvent(event);
}
