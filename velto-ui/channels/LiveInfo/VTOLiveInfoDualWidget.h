#pragma once
// The badge of a channel's output side in dual-output mode: an image and a
// title; the style sheet picks the image from the "dualModel" property.

#include <QFrame>
#include <QString>

class QLabel;

class VTOLiveInfoDualWidget : public QFrame {
	Q_OBJECT

public:
	explicit VTOLiveInfoDualWidget(QWidget *parent = nullptr);
	~VTOLiveInfoDualWidget() override;

	VTOLiveInfoDualWidget *setText(const QString &text);
	// "h" or "v" while dual output is on, empty otherwise.
	VTOLiveInfoDualWidget *setUUID(const QString &uuid);

	QString text() const;
	QString uuid() const { return m_uuid; }

private:
	QLabel *m_imageLabel = nullptr;
	QLabel *m_titleLabel = nullptr;
	QString m_uuid;
};
