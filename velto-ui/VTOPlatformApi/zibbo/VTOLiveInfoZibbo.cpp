#include "VTOLiveInfoZibbo.h"

#include "VTOPlatformZibbo.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "VTOLiveInfoZibbo";

bool zibbo_dialog_is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

} // namespace

int VTOLiveInfoZibbo::exec(const QString &channelUUID, const QVariantMap &channelMap, QWidget *parent)
{
	VTOPlatformBase *platform = VTOPlatformApi::instance()->getPlatformById(channelUUID, channelMap);
	if (!qobject_cast<VTOPlatformZibbo *>(platform))
		return 0;
	VTOLiveInfoZibbo dialog(platform, parent);
	return dialog.exec();
}

VTOLiveInfoZibbo::VTOLiveInfoZibbo(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), m_platform(qobject_cast<VTOPlatformZibbo *>(platform))
{
	setWindowTitle(tr("LiveInfo.liveinformation"));
	auto *form = new QWidget(content());
	form->setObjectName(QStringLiteral("zibboForm"));
	auto *contentLayout = new QVBoxLayout(content());
	contentLayout->setContentsMargins(0, 0, 0, 0);
	contentLayout->addWidget(form);

	auto *formLayout = new QFormLayout(form);
	auto *titleLabel = new QLabel(form);
	titleLabel->setObjectName(QStringLiteral("liveTitleLabel"));
	titleLabel->setText(QStringLiteral("<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
					   "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>")
				    .arg(tr("LiveInfo.base.Title")));
	m_lineEditTitle = new VTOLineEdit(form);
	m_lineEditTitle->setObjectName(QStringLiteral("lineEditTitle"));
	formLayout->addRow(titleLabel, m_lineEditTitle);
	m_imageButton = new VTOSelectImageButton(form);
	m_imageButton->setObjectName(QStringLiteral("thumbnailButton"));
	m_imageButton->setDeleteButtonEnabled(true);
	formLayout->addRow(new QLabel(tr("LiveInfo.Zibbo.Thumbnail"), form), m_imageButton);

	auto *buttons = new QWidget(content());
	buttons->setObjectName(QStringLiteral("bottomButtonWidget"));
	auto *buttonLayout = new QHBoxLayout(buttons);
	buttonLayout->setSpacing(10);
	buttonLayout->addStretch();
	m_cancelButton = new QPushButton(tr("Cancel"), buttons);
	m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
	m_okButton = new QPushButton(tr("OK"), buttons);
	m_okButton->setObjectName(QStringLiteral("okButton"));
	buttonLayout->addWidget(m_cancelButton);
	buttonLayout->addWidget(m_okButton);
	contentLayout->addWidget(buttons);

	connect(m_okButton, &QPushButton::clicked, this, &VTOLiveInfoZibbo::okButtonClicked);
	connect(m_cancelButton, &QPushButton::clicked, this, &VTOLiveInfoZibbo::cancelButtonClicked);
	connect(m_imageButton, &VTOSelectImageButton::deleteButtonClicked, this, [this] { m_deletePressed = true; });
	connect(m_imageButton, &VTOSelectImageButton::imageSelected, this, [this] { m_deletePressed = false; });
	updateStepTitle(m_okButton);

	if (!m_platform)
		return;
	m_platform->receiverWidget = this;
	m_platform->initLiveInfo();
	connect(
		m_platform, &VTOPlatformZibbo::closeDialogByExpired, this,
		[this] {
			hideLoading();
			reject();
		},
		Qt::DirectConnection);
	const VTOZibboLiveinfoData &info = m_platform->getPrepareLiveInfo();
	m_lineEditTitle->setText(info.title);
	// The cached picture of the current thumbnail, as the last upload left it.
	if (!info.thumbnailUrl.isEmpty() && QFileInfo::exists(getMd5ImagePath(info.thumbnailUrl)))
		m_imageButton->setImagePath(getMd5ImagePath(info.thumbnailUrl));
}

VTOLiveInfoZibbo::~VTOLiveInfoZibbo()
{
	if (m_platform && m_platform->receiverWidget == this)
		m_platform->receiverWidget = nullptr;
}

void VTOLiveInfoZibbo::cancelButtonClicked()
{
	vto_ui_step(false, k_module, "Zibbo liveinfo Cancel Button Click", "Click", __FILE__, __LINE__);
	reject();
}

void VTOLiveInfoZibbo::logStartResult(bool ok) const
{
	const QByteArray error = m_platform ? m_platform->getLastErrorText().toUtf8() : QByteArray();
	vto_log_fields_t fields = {{"platformName", "ZIBBO"}, {"startLiveStatus", ok ? "Success" : "Failed"}};
	if (!ok)
		fields.push_back({"startLiveFailed", error.constData()});
	log_ex(false, ok ? VTO_LOG_INFO : VTO_LOG_ERROR, k_module, __FILE__, __LINE__, fields,
	       ok ? "ZIBBO start live success" : "ZIBBO start live failed");
}

void VTOLiveInfoZibbo::okButtonClicked()
{
	vto_ui_step(false, k_module, "Zibbo liveinfo OK Button Click", "Click", __FILE__, __LINE__);
	if (!m_platform) {
		reject();
		return;
	}
	if (isLoading())
		return;
	VTOZibboLiveinfoData data = m_platform->getPrepareLiveInfo();
	data.title = m_lineEditTitle->text();
	m_platform->clearLastErrorText();
	showLoading(content());
	QPointer<VTOLiveInfoZibbo> self(this);
	m_platform->saveSettings(
		[self](bool ok) {
			if (!self)
				return;
			self->hideLoading();
			log_info(false, k_module, __FILE__, __LINE__, "Zibbo liveinfo Save %s",
				 ok ? "succeed" : "failed");
			if (zibbo_dialog_is_preparing())
				self->logStartResult(ok);
			if (ok)
				self->accept();
		},
		data, m_imageButton->getImagePath(), this, m_deletePressed);
}
