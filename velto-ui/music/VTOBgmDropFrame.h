#pragma once
// The empty play list's drop area: local audio files dropped on it.

#include <QFrame>
#include <QStringList>

class VTOBgmDropFrame : public QFrame {
	Q_OBJECT

public:
	explicit VTOBgmDropFrame(QWidget *parent = nullptr);

signals:
	void AudioFileDraggedIn(const QStringList &paths);

protected:
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dropEvent(QDropEvent *event) override;
};
