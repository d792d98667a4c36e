#include "VTOLiveInfoTorvuTV.h"

#include "VTOPlatformTorvuTV.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOTextCut.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <libwidgetkit/VTOAlertView.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int k_tv_title_limit = 75;

bool tv_dialog_is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

} // namespace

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
	// A rehearsal is this channel's alone: not offered beside other channels.
	m_rehearsal->setVisible(tv_dialog_is_preparing() &&
				VTOChannelDataAPI::instance()->currentSelectedChannelsCount() == 1);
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
	connect(m_title, &QLineEdit::textChanged, this, &VTOLiveInfoTorvuTV::titleEdited, Qt::QueuedConnection);
}

void VTOLiveInfoTorvuTV::titleEdited()
{
	const QString text = m_title->text();
	const QString cut = vto_cut_text(text, k_tv_title_limit);
	if (cut == text)
		return;
	{
		const QSignalBlocker blocker(m_title);
		m_title->setText(cut);
	}
	VTOAlertView::warning(
		this, tr("Alert.Title"),
		tr("LiveInfo.Title.Length.Check.arg").arg(k_tv_title_limit).arg(m_platform->getChannelName()),
		QDialogButtonBox::Ok, QDialogButtonBox::Ok);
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
	// Outside going live an OK that changes nothing asks the service nothing.
	if (!tv_dialog_is_preparing() &&
	    !m_platform->isLiveInfoModified(m_platform->selectedScheLiveId, m_title->text(),
					    m_platform->getPrepareLiveInfo()->thumbnailPath)) {
		reject();
		return;
	}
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
