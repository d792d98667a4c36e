#include "VTOLaboratoryInstallView.h"
#include "VTOLaboratoryManage.h"

#include "common/VTOLoadingEvent.h"
#include "locale.hpp"

#include <host-api/cancel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VTOLaboratoryInstallView::VTOLaboratoryInstallView(const QString &labId, QWidget *parent)
	: VTODialogView(parent), m_loading(new VTOLoadingEvent(this)), m_labId(labId), m_cancel(new VTOCancel(this))
{
	vto_add_css(this, {QStringLiteral("VTOLaboratoryInstallView"), QStringLiteral("VTOLoadingBtn")});
	QWidget *form = content();
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("VTOLaboratoryInstallView"));
	auto *top = new QVBoxLayout(form);
	top->setSpacing(0);
	top->setContentsMargins(0, 30, 0, 30);
	auto *titleRow = new QHBoxLayout;
	titleRow->setSpacing(0);
	titleRow->addSpacing(34);
	auto *title = new QLabel(form);
	title->setObjectName(QStringLiteral("titleLabel"));
	title->setAlignment(Qt::AlignCenter);
	title->setWordWrap(true);
	titleRow->addWidget(title);
	titleRow->addSpacing(35);
	top->addLayout(titleRow);
	top->addStretch();
	auto *buttonRow = new QHBoxLayout;
	buttonRow->setSpacing(0);
	buttonRow->addStretch();
	m_confirmBackView = new QFrame(form);
	m_confirmBackView->setObjectName(QStringLiteral("confirmBackView"));
	m_confirmBackView->setFrameShape(QFrame::NoFrame);
	m_confirmBackView->setFrameShadow(QFrame::Raised);
	auto *inside = new QHBoxLayout(m_confirmBackView);
	inside->setSpacing(5);
	inside->setContentsMargins(0, 0, 0, 0);
	inside->addStretch();
	m_loadingBtn = new QPushButton(m_confirmBackView);
	m_loadingBtn->setObjectName(QStringLiteral("loadingBtn"));
	inside->addWidget(m_loadingBtn);
	m_installLabel = new QLabel(m_confirmBackView);
	m_installLabel->setObjectName(QStringLiteral("installLabel"));
	inside->addWidget(m_installLabel);
	inside->addStretch();
	buttonRow->addWidget(m_confirmBackView);
	buttonRow->addStretch();
	top->addLayout(buttonRow);
	setResizeEnabled(false);

	m_confirmBackView->installEventFilter(this);
	m_installLabel->setText(lookup_text("laboratory.item.install"));
	QSizePolicy policy = m_loadingBtn->sizePolicy();
	policy.setRetainSizeWhenHidden(false);
	m_loadingBtn->setSizePolicy(policy);
	m_loadingBtn->hide();
	title->setText(lookup_text("laboratory.item.install.content"));
	connect(this, &QDialog::rejected, this, &VTOLaboratoryInstallView::onRejected);
	setWindowTitle(lookup_text("Alert.Title"));
}

VTOLaboratoryInstallView::~VTOLaboratoryInstallView()
{
	m_loadingBtn->hide();
}

bool VTOLaboratoryInstallView::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == m_confirmBackView) {
		switch (event->type()) {
		case QEvent::MouseButtonPress:
			m_confirmBackView->setStyleSheet(QStringLiteral("background-color:#222222"));
			break;
		case QEvent::MouseButtonRelease:
			m_confirmBackView->setStyleSheet(QStringLiteral("background-color:#444444"));
			startInstall();
			break;
		case QEvent::Enter:
			m_confirmBackView->setStyleSheet(QStringLiteral("background-color:#666666"));
			break;
		case QEvent::Leave:
			m_confirmBackView->setStyleSheet(QStringLiteral("background-color:#444444"));
			break;
		default:
			break;
		}
	}
	return VTODialogView::eventFilter(watched, event);
}

void VTOLaboratoryInstallView::startInstall()
{
	VTOLaboratoryManage *lab = VTOLaboratoryManage::instance();
	if (m_installing) {
		lab->logStatus(QStringLiteral("Do not repeat downloads during installation"));
		return;
	}
	lab->logStatus(QStringLiteral("user click install button,  start installing"));
	startLoading();
	m_installLabel->setText(lookup_text("laboratory.item.Installing"));
	lab->downloadLabZipFile(*m_cancel, this, m_labId, [this](bool ok, DownloadZipErrorType kind) {
		stopLoading();
		VTOLaboratoryManage::instance()->logStatus(
			QStringLiteral("download and unzip finished result is %1 , error type is %2")
				.arg(ok ? QStringLiteral("success") : QStringLiteral("failed"))
				.arg(int(kind)));
		m_resultCode = ok                         ? Installed
			       : kind == DownloadFailed   ? NetworkFailed
			       : kind == PackageNotServed ? NotServed
							  : OtherFailure;
		done(m_resultCode);
	});
}

void VTOLaboratoryInstallView::startLoading()
{
	m_installing = true;
	m_loading->startLoadingTimer(m_loadingBtn, 100);
	m_loadingBtn->show();
}

void VTOLaboratoryInstallView::stopLoading()
{
	m_installing = false;
	m_loadingBtn->hide();
	m_loading->stopLoadingTimer();
}

void VTOLaboratoryInstallView::onRejected()
{
	if (!m_cancelled) {
		m_cancelled = true;
		emit m_cancel->cancelSignal(true);
	}
	if (m_resultCode != 0)
		setResult(m_resultCode);
}
