#pragma once
// The go-live and record buttons of the status bar. A click becomes a
// request for a state change of the channel store; the buttons follow the
// store's live and record states.

#include <QFrame>
#include <QString>

class VTOAddingFrame;

class GoLivePannel : public QFrame {
	Q_OBJECT

public:
	explicit GoLivePannel(QWidget *parent = nullptr);
	~GoLivePannel() override;

public slots:
	void setLoadingVisible(bool visible);

private:
	VTOAddingFrame *m_loading = nullptr;
};
