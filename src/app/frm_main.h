#pragma once
// The one window: its controls, the shared state every handler reads and writes, and the handlers.
// Handlers are defined in the folder of their subsystem (serial/, output/, tools/); this header is the map.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/port_map.h"
#include "platform/prompter.h"
#include "platform/serial_control.h"
#include "platform/socket_control.h"

namespace tarvosk {

class Trap;

// A button whose caption is a character of a symbol font; where that font is missing it draws the
// symbol itself, while text() keeps the character, which is the state the handlers read.
class SymbolButton : public QPushButton {
    Q_OBJECT
  public:
    enum class Glyphs { Webdings, Wingdings };
    SymbolButton(Glyphs glyphs, double pointSize, QWidget* parent);
    bool symbolFontPresent() const { return fontPresent_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Glyphs glyphs_;
    bool fontPresent_;
};

// The tag text that the original controls carry; kept as a dynamic property "Tag".
QString tagOf(const QObject* control);
void setTag(QObject* control, const QString& tag);
// A text of the shared state on screen: one byte, one character, as the file and the line carry them.
QString fromBytes(const std::string& bytes);

class frmMAIN : public QWidget {
    Q_OBJECT
    friend class Trap;

  public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kFrameTwips = 405; // title bar and border inside the outer heights
    static constexpr int kCollapsedTwips = 3225;
    static constexpr int kExpandedTwips = 7530;
    static constexpr const char* kTitle = "Vemtrask";

    // Creating the window runs Form_Initialize, then Form_Load.
    frmMAIN(Prompter& prompter, const PortMap& ports, QWidget* parent = nullptr);
    ~frmMAIN() override;

    // The outer height in twips that the handlers last set.
    int outerHeightTwips() const { return outerHeightTwips_; }
    // The minute and second the Test Data button reads; tests set their own.
    void setClock(std::function<QTime()> clock) { clock_ = std::move(clock); }
    // Where the Log button appends the history list (logFilePath() unless tests point it elsewhere).
    void setLogPath(QString path) { logPath_ = std::move(path); }
    Prompter& prompter() { return prompter_; }
    // True while a trap box is open: other handlers wait (serial) or are dropped (timers, clicks).
    bool trapBoxOpen() const { return boxDepth_ > 0; }

    // ---- Shared state ----
    std::string strClock, strClock24, strClockSent, strClock24Sent, strSequence, strFTCommand;
    bool bIsClock = false, bIs24 = false, bIs24Off = false;
    bool bShowHistory = false, bUsePattern = false, bResend = false;
    int16_t iTestMin = 0, iTestSec = 0, iTest24Sec = 0, iTest24Tenth = 0, iSameCount = 0, iBlink = 0;
    std::string strTest24; // owned by cmdSENDMANUALY_Click, kept between clicks

    // ---- Controls ----
    QGroupBox* Frame1;
    std::array<QLabel*, 4> Label1{}; // members 0 and 3 exist
    QComboBox *cmbSERIALPORT, *cmbSERIALSPEED, *cmbSERIALPARITY, *cmbSERIALDATA;
    QPushButton* cmdSERIALOPEN;
    SymbolButton* cmdPATTER;
    QGroupBox* Frame2;
    QLineEdit *txtIP, *txtCASPARPORT;
    QPushButton *cmdGASPARCONNECT, *cmdSENDMANUALY;
    QLabel *lblTIME, *lblTIME24;
    QListWidget* List1;
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6;
    QLineEdit *txtPATTERN_CLOCK, *txtPATTERN_24, *txtPATTERN_24OFF, *txtPATTERN_24ON;
    QLabel* lblFTFILE;
    SymbolButton* cmdOPEN;
    QPushButton *Command4, *Command1;
    QCheckBox *chkSHOW, *chkPAT, *chkRESEND;
    QPushButton* cmdTEST;

    // ---- Components without a visible part ----
    QTimer *tmrTEST, *tmrTEST24, *tmrWS;
    SerialControl* MSComm1;
    SocketControl* wsGASPAR;

    // ---- Handlers (src/app) ----
    void Form_Initialize();
    void Form_Load();
    void chkPAT_Click();
    void chkRESEND_Click();
    void chkSHOW_Click();
    void cmdPATTER_Click();
    bool HistoryAdd(const std::string& strText);

    // ---- Serial input (src/serial) ----
    void cmdSERIALOPEN_Click();
    void MSComm1_OnComm();
    void Command1_Click();
    // The frame end on what strSequence holds, as the receive handler runs it (history line, frame
    // handling, emptying) and under its trap: lets tests feed frames without a serial line.
    void handleSequence();

    // ---- Server output (src/output) ----
    void cmdOPEN_Click();
    void cmdGASPARCONNECT_Click();
    void tmrWS_Timer();
    void CASPAR_UPDATE();

    // ---- Operator tools (src/tools) ----
    void Command4_Click();
    void cmdTEST_Click();
    void tmrTEST_Timer();
    void tmrTEST24_Timer();
    void cmdSENDMANUALY_Click();

    // The link test: the socket's state is 7 (connected) or 1 (open).
    bool linkUp() const;
    // The path of the log file, and the colours of the Connect button.
    static QString logFilePath();
    static QColor buttonFace();

    // Runs a handler the way the event loop does, honouring an open trap box. Tests use it too.
    void fire(void (frmMAIN::*handler)());

  private:
    void createControls();
    void wireEvents();
    void setOuterHeightTwips(int twips);
    // Frame handling of one complete frame in strSequence, as statements of the caller's trap.
    void handleFrame(Trap& trap);
    // A frame end: its history line, handleFrame, the emptying of strSequence.
    void frameEnd(Trap& trap);
    // Template load as statements of the connect handler's trap; false when the connect must stop.
    bool loadTemplate(Trap& trap);
    void setButtonColour(QPushButton* button, const QColor& colour);
    void boxClosed();

    Prompter& prompter_;
    std::function<QTime()> clock_;
    QString logPath_ = logFilePath();
    int outerHeightTwips_ = 0;
    int boxDepth_ = 0;
    bool commWaiting_ = false;
};

} // namespace tarvosk
