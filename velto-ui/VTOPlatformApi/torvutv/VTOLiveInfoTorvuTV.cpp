#include "VTOLiveInfoTorvuTV.h"

#include "VTOPlatformTorvuTV.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

VTOLiveInfoTorvuTV::VTOLiveInfoTorvuTV(VTOPlatformTorvuTV *platform, QWidget *parent)
	: QDialog(parent), m_platform(platform)
{
	setObjectName(QStringLiteral("VTOLiveInfoTorvuTV"));
	setWindowTitle(tr("LiveInfo.liveinformation"));
	auto *layout = new QVBoxLayout(this);
	m_title = new QLineEdit(this);
	m_title->setObjectName(QStringLiteral("lineEditTitle"));
	m_title->setText(platform->getPrepareLiveInfo()->title);
	layout->addWidget(m_title);
	m_rehearsal = new QCheckBox(tr("Rehearsal"), this);
	m_rehearsal->setObjectName(QStringLiteral("rehearsalCheck"));
	layout->addWidget(m_rehearsal);
	auto *buttons = new QHBoxLayout;
	m_cancel = new QPushButton(tr("Cancel"), this);
	m_cancel->setObjectName(QStringLiteral("cancelButton"));
	m_ok = new QPushButton(tr("OK"), this);
	m_ok->setObjectName(QStringLiteral("okButton"));
	buttons->addWidget(m_cancel);
	buttons->addWidget(m_ok);
	layout->addLayout(buttons);
	connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
	connect(m_ok, &QPushButton::clicked, this, &VTOLiveInfoTorvuTV::onOk);
}

VTOLiveInfoTorvuTV::~VTOLiveInfoTorvuTV() = default;

int VTOLiveInfoTorvuTV::exec(VTOPlatformTorvuTV *platform, QWidget *parent)
{
	if (!platform)
		return 0;
	platform->syncChannelInfo();
	VTOLiveInfoTorvuTV dialog(platform, parent);
	return dialog.QDialog::exec() == QDialog::Accepted ? 1 : 0;
}

void VTOLiveInfoTorvuTV::onOk()
{
	m_ok->setEnabled(false);
	QPointer<VTOLiveInfoTorvuTV> self(this);
	VTOPlatformTorvuTV::LiveInfo *chosen = m_platform->getPrepareLiveInfo();
	m_platform->updateLiveInfo(
		m_platform->scheLiveInfos, m_platform->selectedScheLiveId, m_rehearsal->isChecked(), m_title->text(),
		chosen->thumbnailPath,
		[self](bool ok, int) {
			if (!self)
				return;
			self->m_ok->setEnabled(true);
			if (ok)
				self->accept();
		},
		QString());
}
