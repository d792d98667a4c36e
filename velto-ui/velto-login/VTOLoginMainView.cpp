#include "VTOLoginMainView.h"

#include "VTOLoginDataHandler.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "launcher/login";

QPointer<VTOLoginMainView> g_view;
std::optional<int> g_answer;

} // namespace

VTOLoginMainView *VTOLoginMainView::instance()
{
	if (!g_view)
		g_view = new VTOLoginMainView;
	return g_view;
}

void VTOLoginMainView::setAnswerForTesting(std::optional<int> result)
{
	g_answer = result;
}

VTOLoginMainView::VTOLoginMainView()
{
	setObjectName(QStringLiteral("VTOLoginMainView"));
	auto *layout = new QVBoxLayout(this);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	stack = new QStackedWidget(this);
	stack->setObjectName(QStringLiteral("stackedWidget"));
	layout->addWidget(stack);

	noticePage = new QWidget(stack);
	noticePage->setObjectName(QStringLiteral("noticeView"));
	loginPage = new QWidget(stack);
	loginPage->setObjectName(QStringLiteral("loginView"));

	updatePage = new QWidget(stack);
	updatePage->setObjectName(QStringLiteral("updateInfoView"));
	auto *updateLayout = new QVBoxLayout(updatePage);
	updateLabel = new QLabel(updatePage);
	updateLabel->setObjectName(QStringLiteral("updateInfoLabel"));
	updateLabel->setWordWrap(true);
	updateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
	updateLayout->addWidget(updateLabel, 1);
	auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, updatePage);
	connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
	updateLayout->addWidget(buttons);

	stack->addWidget(noticePage);
	stack->addWidget(loginPage);
	stack->addWidget(updatePage);
	stack->setCurrentWidget(noticePage);

	// Each run of the window is a new one.
	connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

QWidget *VTOLoginMainView::changeView(int type)
{
	currentType = type;
	QWidget *page = nullptr;
	if (type == k_installer_download) {
		page = updatePage;
		setWindowTitle(lookup_text("launcher.update.download"));
	} else if (type == k_login) {
		page = loginPage;
		setWindowTitle(lookup_text("login.login_cap"));
	}
	if (page)
		stack->setCurrentWidget(page);
	return page;
}

void VTOLoginMainView::startdownloadNewInstallPackage(const QString &url, const QString &countryCode)
{
	changeView(k_installer_download);
	QString why;
	if (!VTOLoginDataHandler::isSafeInstallerUrl(url, &why)) {
		const QByteArray shown = why.toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "installer address refused: %s", shown.constData());
		updateLabel->setText(tr("The update could not be downloaded: its address is not a secure download "
					"address. Nothing was downloaded."));
		return;
	}
	updateLabel->setText(tr("Downloading the new version from:\n%1").arg(url));
	// Progress comes from the download's worker thread: only the main
	// thread looks at the window.
	QPointer<VTOLoginMainView> self(this);
	VTOLoginDataHandler::instance()->startDownloadNewPackage(
		[self](qint64 downloaded, qint64 total, int state) {
			QMetaObject::invokeMethod(
				QCoreApplication::instance(),
				[self, downloaded, total, state]() {
					if (self && !vto_get_app_exiting())
						self->showDownloadState(downloaded, total, state);
				},
				Qt::QueuedConnection);
		},
		url, countryCode, this);
}

void VTOLoginMainView::showDownloadState(qint64 downloaded, qint64 total, int state)
{
	switch (state) {
	case VTOUpdateDownloadInProgress:
		updateLabel->setText(total > 0 ? tr("Downloading the new version: %1 of %2 KB")
							 .arg(downloaded / 1024)
							 .arg(total / 1024)
					       : tr("Downloading the new version: %1 KB").arg(downloaded / 1024));
		break;
	case VTOUpdateDownloadReady:
		// TODO(VTOLoginMainView): the progress page and the window's end results come with the login pages; a downloaded installer is never run from here.
		updateLabel->setText(tr("The new version was downloaded to:\n%1\nInstall it from there.")
					     .arg(VTOLoginDataHandler::instance()->getDownloadedPackagePath()));
		break;
	case VTOUpdateDownloadFailed:
		updateLabel->setText(tr("The new version could not be downloaded."));
		break;
	case VTOUpdateDownloadCancelled:
		updateLabel->setText(tr("The download was cancelled."));
		break;
	default:
		break;
	}
}

void VTOLoginMainView::showNoticeView()
{
	// TODO(VTOLoginMainView): the notice page asks VTONoticeHandler for the pending notice and shows it before the login page.
	changeView(k_login);
}

void VTOLoginMainView::showUpdateTipOrLogin()
{
	// TODO(VTOUpdateTipView): offer an available update before the login page.
	changeView(k_login);
}

QWidget *VTOLoginMainView::currentPage() const
{
	return stack->currentWidget();
}

QString VTOLoginMainView::updateText() const
{
	return updateLabel->text();
}

void VTOLoginMainView::showEvent(QShowEvent *event)
{
	QDialog::showEvent(event);
	std::optional<int> result = g_answer;
	// TODO(VTOLoginMainView): the login pages end the window once the user signed in.
	if (!result && currentPage() == loginPage)
		result = QDialog::Accepted;
	if (result) {
		const int r = *result;
		QMetaObject::invokeMethod(
			this, [this, r] { done(r); }, Qt::QueuedConnection);
	}
}
