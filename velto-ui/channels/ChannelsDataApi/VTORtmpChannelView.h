#pragma once
// The editor of a channel entered by its address (RTMP, SRT, RIST).

#include <QDialog>
#include <QVariantMap>

// TODO(VTORtmpChannelView): the form, its checks and the preset services; until then every edit is refused.
class VTORtmpChannelView : public QDialog {
	Q_OBJECT
public:
	VTORtmpChannelView(const QVariantMap &record, QWidget *parent = nullptr);

	// Accepted once the user saved the record.
	int exec() override;
	// The record as edited; keys the editor does not touch stay as given.
	QVariantMap getChannelData() const;

private:
	QVariantMap m_oldData;
};
