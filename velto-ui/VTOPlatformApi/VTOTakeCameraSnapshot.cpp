#include "VTOTakeCameraSnapshot.h"

#include <QLabel>
#include <QResizeEvent>

#include <utility>

namespace {

VTOTakeCameraSnapshot::SnapshotAnswer &vtoSnapshotAnswer()
{
	static VTOTakeCameraSnapshot::SnapshotAnswer answer;
	return answer;
}

} // namespace

VTOFrameCheck::VTOFrameCheck(obs_source_t *source, QObject *parent) : QObject(parent), m_source(source) {}

VTOFrameCheck::~VTOFrameCheck() = default;

void VTOFrameCheck::timerEvent(QTimerEvent *event)
{
	QObject::timerEvent(event);
}

void VTOFrameCheck::check(bool final)
{
	Q_UNUSED(final)
}

VTOTakeCameraSnapshotTakeTimerMask::VTOTakeCameraSnapshotTakeTimerMask(QWidget *parent)
	: QDialog(parent), m_label(new QLabel(this))
{
}

void VTOTakeCameraSnapshotTakeTimerMask::start(int count)
{
	m_count = count;
}

void VTOTakeCameraSnapshotTakeTimerMask::stop()
{
	m_count = -1;
	hide();
}

QString VTOTakeCameraSnapshotTakeTimerMask::text() const
{
	return m_label->text();
}

void VTOTakeCameraSnapshotTakeTimerMask::resizeEvent(QResizeEvent *event)
{
	QDialog::resizeEvent(event);
	m_label->setGeometry(rect());
}

VTOTakeCameraSnapshot::VTOTakeCameraSnapshot(QString &cameraId, QWidget *parent)
	: VTODialogView(parent), m_cameraId(cameraId)
{
}

VTOTakeCameraSnapshot::~VTOTakeCameraSnapshot() = default;

void VTOTakeCameraSnapshot::setAnswerForTesting(SnapshotAnswer answer)
{
	vtoSnapshotAnswer() = std::move(answer);
}

QString VTOTakeCameraSnapshot::getSnapshot()
{
	if (const SnapshotAnswer &answer = vtoSnapshotAnswer())
		return answer(m_cameraId);
	if (exec() == QDialog::Accepted && !m_deviceFailed)
		return m_snapshotPath;
	return {};
}

void VTOTakeCameraSnapshot::done(int result)
{
	VTODialogView::done(result);
}

QString VTOTakeCameraSnapshot::uninitText() const
{
	return {};
}

bool VTOTakeCameraSnapshot::isUninitMaskVisible() const
{
	return false;
}

void VTOTakeCameraSnapshot::on_cameraList_currentIndexChanged(int) {}
void VTOTakeCameraSnapshot::on_cameraSettingButton_clicked() {}
void VTOTakeCameraSnapshot::on_okButton_clicked() {}
void VTOTakeCameraSnapshot::on_cancelButton_clicked()
{
	reject();
}
void VTOTakeCameraSnapshot::onTimerEnd() {}
void VTOTakeCameraSnapshot::onSourceCaptureState() {}
void VTOTakeCameraSnapshot::onSourceImageStatus(bool) {}
void VTOTakeCameraSnapshot::CheckEnumTimeout() {}

bool VTOTakeCameraSnapshot::eventFilter(QObject *watched, QEvent *event)
{
	return VTODialogView::eventFilter(watched, event);
}

void VTOTakeCameraSnapshot::moveEvent(QMoveEvent *event)
{
	VTODialogView::moveEvent(event);
}

void VTOTakeCameraSnapshot::updateProperties(void *, calldata_t *) {}
void VTOTakeCameraSnapshot::drawPreview(void *, uint32_t, uint32_t) {}
void VTOTakeCameraSnapshot::captureStateSignal(void *, calldata_t *) {}
void VTOTakeCameraSnapshot::imageStatusSignal(void *, calldata_t *) {}
