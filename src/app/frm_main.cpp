#include "app/frm_main.h"

#include "app/trap.h"
#include "platform/fault_guard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tarvosk {

namespace {

constexpr int px(int twips)
{
    return twips / frmMAIN::kTwipsPerPixel;
}

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

template <class W> W* make(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    place(w, left, top, width, height);
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    auto* lbl = make<QLabel>(parent, name, l, t, w, h);
    lbl->setText(caption);
    return lbl;
}

QLineEdit* textBox(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h)
{
    auto* box = make<QLineEdit>(parent, name, l, t, w, h);
    box->setText(text);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    auto* b = make<QPushButton>(parent, name, l, t, w, h);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, bool checked, const QString& tip, int l,
                    int t, int w, int h)
{
    auto* c = make<QCheckBox>(parent, name, l, t, w, h);
    c->setText(caption);
    c->setChecked(checked);
    c->setToolTip(tip);
    return c;
}

QFont clockFont()
{
    // Arial where it exists, else its metric twin.
    QFont f(QStringLiteral("Arial"), 36);
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    return f;
}

QTimer* timer(QObject* parent, const char* name, int interval)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    return t;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

SymbolButton::SymbolButton(Glyphs glyphs, double pointSize, QWidget* parent)
    : QPushButton(parent), glyphs_(glyphs),
      fontPresent_(QFontDatabase::families().contains(glyphs == Glyphs::Webdings ? "Webdings" : "Wingdings"))
{
    setAutoDefault(false);
    if (fontPresent_) {
        QFont f(glyphs == Glyphs::Webdings ? "Webdings" : "Wingdings");
        f.setPointSizeF(pointSize);
        setFont(f);
    }
}

void SymbolButton::paintEvent(QPaintEvent* event)
{
    if (fontPresent_) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (glyphs_ == Glyphs::Webdings) {
        if (option.text == "6")
            option.text = QString(QChar(0x25BC)); // downward triangle
        else if (option.text == "5")
            option.text = QString(QChar(0x25B2)); // upward triangle
    } else if (option.text == "1") {
        option.text.clear();
        option.icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
        option.iconSize = QSize(16, 16);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

QString tagOf(const QObject* control)
{
    return control->property("Tag").toString();
}
void setTag(QObject* control, const QString& tag)
{
    control->setProperty("Tag", tag);
}
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// ---------------------------------------------------------------------------------------------------------

frmMAIN::frmMAIN(Prompter& prompter, const PortMap& ports, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      prompter_(prompter), clock_([] { return QTime::currentTime(); })
{
    setObjectName("frmMAIN");
    setWindowTitle("Ostrel Clock Basket");
    QFont base = font();
    base.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    base.setPointSize(8);
    setFont(base);

    createControls();
    MSComm1 = new SerialControl(ports, this);
    MSComm1->setObjectName("MSComm1");
    wsGASPAR = new SocketControl(this);
    wsGASPAR->setObjectName("wsGASPAR");

    Form_Initialize();
    Form_Load();
    // The boxes' click reaction runs once at creation, so the flags match the boxes from the start.
    chkPAT_Click();
    chkRESEND_Click();
    chkSHOW_Click();
    wireEvents();
}

frmMAIN::~frmMAIN() = default;

void frmMAIN::createControls()
{
    setFixedWidth(px(5550));

    Frame1 = make<QGroupBox>(this, "Frame1", 0, 0, 5505, 975);
    Frame1->setTitle("Port Settings");
    Label1[0] =
        label(Frame1, "Label1(0)",
              QString(" Port") + QString(11, ' ') + "Speed" + QString(20, ' ') + "Parity" + QString(17, ' ') + "Data",
              150, 300, 3975, 225);
    cmbSERIALPORT = make<QComboBox>(Frame1, "cmbSERIALPORT", 150, 570, 705, 315);
    cmbSERIALSPEED = make<QComboBox>(Frame1, "cmbSERIALSPEED", 900, 570, 1335, 315);
    cmbSERIALPARITY = make<QComboBox>(Frame1, "cmbSERIALPARITY", 2280, 570, 1095, 315);
    cmbSERIALDATA = make<QComboBox>(Frame1, "cmbSERIALDATA", 3420, 570, 765, 315);
    cmdSERIALOPEN = button(Frame1, "cmdSERIALOPEN", "Open", 4290, 360, 705, 315);
    cmdPATTER = new SymbolButton(SymbolButton::Glyphs::Webdings, 14.25, Frame1);
    cmdPATTER->setObjectName("cmdPATTER");
    cmdPATTER->setText("6");
    place(cmdPATTER, 5010, 360, 405, 315);

    Frame2 = make<QGroupBox>(this, "Frame2", 0, 1020, 5505, 645);
    Frame2->setTitle("CASPAR");
    Label1[3] = label(Frame2, "Label1(3)", "IP" + QString(38, ' ') + "Port", 150, 300, 2475, 225);
    txtIP = textBox(Frame2, "txtIP", "127.0.0.1", 390, 270, 1305, 285);
    txtCASPARPORT = textBox(Frame2, "txtCASPARPORT", "5250", 2370, 270, 495, 285);
    cmdGASPARCONNECT = button(Frame2, "cmdGASPARCONNECT", "Connect", 3120, 210, 1095, 315);
    setTag(cmdGASPARCONNECT, "connect");
    setButtonColour(cmdGASPARCONNECT, QColor(255, 128, 128));
    cmdSENDMANUALY = button(Frame2, "cmdSENDMANUALY", "Test Data", 4320, 210, 1095, 315);
    cmdSENDMANUALY->setEnabled(false);

    lblTIME = label(this, "lblTIME", "--:--.--", 420, 1770, 2145, 945);
    lblTIME24 = label(this, "lblTIME24", "--.--", 3000, 1770, 2055, 945);
    for (QLabel* clock : {lblTIME, lblTIME24}) {
        clock->setFont(clockFont());
        clock->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    List1 = make<QListWidget>(this, "List1", 0, 2820, 5505, 1620);
    List1->setUniformItemSizes(true);

    Label2 = label(this, "Label2", "Clock", 90, 4620, 615, 255);
    txtPATTERN_CLOCK =
        textBox(this, "txtPATTERN_CLOCK", "-??-??-??-C1-03-??-??-??-??-??-??-??-0D", 780, 4560, 4575, 315);
    Label3 = label(this, "Label3", "24/14", 90, 5070, 615, 255);
    txtPATTERN_24 = textBox(this, "txtPATTERN_24", "-??-??-??-C1-45-??-??-??-??-??-0D", 780, 5010, 4575, 315);
    Label4 = label(this, "Label4", "24 OFF", 90, 5520, 615, 255);
    txtPATTERN_24OFF = textBox(this, "txtPATTERN_24OFF", "-??-??-??-C1-45-??-??-??-91-0D", 780, 5460, 4575, 315);
    Label5 = label(this, "Label5", "24 ON", 90, 5970, 615, 255);
    Label5->setEnabled(false);
    txtPATTERN_24ON = textBox(this, "txtPATTERN_24ON", "", 780, 5910, 4575, 315);
    txtPATTERN_24ON->setEnabled(false);
    Label6 = label(this, "Label6", "FT file", 90, 6390, 615, 255);
    lblFTFILE = label(this, "lblFTFILE", "", 780, 6360, 4155, 285);
    lblFTFILE->setFrameStyle(QFrame::Box | QFrame::Plain);
    setTag(lblFTFILE, "");
    cmdOPEN = new SymbolButton(SymbolButton::Glyphs::Wingdings, 12, this);
    cmdOPEN->setObjectName("cmdOPEN");
    cmdOPEN->setText("1");
    place(cmdOPEN, 4980, 6360, 405, 315);

    Command4 = button(this, "Command4", "Log", 60, 6750, 615, 315);
    Command4->setToolTip("Write history list in logfile (" + logFilePath() + ")");
    Command1 = button(this, "Command1", "Reset", 750, 6750, 615, 315);
    Command1->setToolTip("Reset buffered data (sequence)");
    chkSHOW = checkBox(this, "chkSHOW", "History", false, "Write data and steps in history list", 1470, 6780, 825, 225);
    chkPAT = checkBox(this, "chkPAT", "Use pattern", true, "Use pattern recognition", 2430, 6780, 1155, 225);
    chkRESEND = checkBox(this, "chkRESEND", "Resend", true, "Resend Caspar Update every 10 same clock values", 3720,
                         6780, 885, 225);
    cmdTEST = button(this, "cmdTEST", "Test", 4800, 6750, 615, 315);
    setTag(cmdTEST, "");

    tmrTEST = timer(this, "tmrTEST", 999);
    tmrTEST24 = timer(this, "tmrTEST24", 100);
    tmrWS = timer(this, "tmrWS", 2000);

    QWidget* order[] = {List1,           Command4,      Command1,         cmbSERIALDATA, cmbSERIALPARITY,
                        cmbSERIALSPEED,  cmbSERIALPORT, cmdGASPARCONNECT, txtCASPARPORT, txtIP,
                        cmdSENDMANUALY,  cmdSERIALOPEN, txtPATTERN_CLOCK, txtPATTERN_24, txtPATTERN_24OFF,
                        txtPATTERN_24ON, cmdPATTER,     cmdOPEN,          chkSHOW,       chkPAT,
                        chkRESEND,       cmdTEST};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
    // Labels and group boxes take no focus; everything else in the chain does.
    for (QWidget* w : order) {
        w->setFocusPolicy(w == List1                        ? Qt::StrongFocus
                          : w->focusPolicy() == Qt::NoFocus ? Qt::TabFocus
                                                            : w->focusPolicy());
    }
}

void frmMAIN::wireEvents()
{
    auto click = [this](QAbstractButton* b, void (frmMAIN::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { fire(handler); });
    };
    click(chkPAT, &frmMAIN::chkPAT_Click);
    click(chkRESEND, &frmMAIN::chkRESEND_Click);
    click(chkSHOW, &frmMAIN::chkSHOW_Click);
    click(cmdPATTER, &frmMAIN::cmdPATTER_Click);
    click(cmdSERIALOPEN, &frmMAIN::cmdSERIALOPEN_Click);
    click(Command1, &frmMAIN::Command1_Click);
    click(cmdOPEN, &frmMAIN::cmdOPEN_Click);
    click(cmdGASPARCONNECT, &frmMAIN::cmdGASPARCONNECT_Click);
    click(Command4, &frmMAIN::Command4_Click);
    click(cmdTEST, &frmMAIN::cmdTEST_Click);
    click(cmdSENDMANUALY, &frmMAIN::cmdSENDMANUALY_Click);
    auto tick = [this](QTimer* t, void (frmMAIN::*handler)()) {
        connect(t, &QTimer::timeout, this, [this, handler] { fire(handler); });
    };
    tick(tmrTEST, &frmMAIN::tmrTEST_Timer);
    tick(tmrTEST24, &frmMAIN::tmrTEST24_Timer);
    tick(tmrWS, &frmMAIN::tmrWS_Timer);
    connect(MSComm1, &SerialControl::OnComm, this, [this] { fire(&frmMAIN::MSComm1_OnComm); });
}

void frmMAIN::fire(void (frmMAIN::*handler)())
{
    if (boxDepth_ > 0) {
        // Serial bytes stay in the port's buffer and are handled once the box closes; ticks are dropped.
        if (handler == &frmMAIN::MSComm1_OnComm) {
            commWaiting_ = true;
        }
        return;
    }
    (this->*handler)();
}

void frmMAIN::boxClosed()
{
    if (boxDepth_ == 0 && commWaiting_) {
        commWaiting_ = false;
        // readyRead does not fire again for bytes already buffered, so ask for the event ourselves.
        QTimer::singleShot(0, this, [this] { MSComm1->redeliver(); });
    }
}

void frmMAIN::setOuterHeightTwips(int twips)
{
    outerHeightTwips_ = twips;
    setFixedHeight(px(twips - kFrameTwips));
}

void frmMAIN::setButtonColour(QPushButton* b, const QColor& colour)
{
    // A graphical-style button shows its colour as it is: the style's own gradient would wash red out
    // towards light red, and those two must not be mistaken for each other.
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #7a7a7a; "
                                    "border-radius: 2px; } QPushButton:pressed { border: 2px solid #5a5a5a; } "
                                    "QPushButton:focus { border: 1px solid #3070c0; }")
                         .arg(colour.name()));
    QPalette p = b->palette();
    p.setColor(QPalette::Button, colour);
    b->setPalette(p);
}

QColor frmMAIN::buttonFace()
{
    return QApplication::style()->standardPalette().color(QPalette::Button);
}

// ---------------------------------------------------------------------------------------------------------
// Handlers of the window itself.

void frmMAIN::Form_Initialize()
{
    fault::install();
}

void frmMAIN::Form_Load()
{
    Trap trap(*this, "Form_Load");
    trap([&] { setOuterHeightTwips(kCollapsedTwips); });

    trap([&] { cmbSERIALPORT->clear(); });
    for (int n = 1; n <= 9; ++n) {
        trap([&] { cmbSERIALPORT->addItem(QString::number(n)); });
    }
    trap([&] { cmbSERIALPORT->setCurrentIndex(0); });

    trap([&] { cmbSERIALSPEED->clear(); });
    for (const char* speed : {"300", "1200", "2400", "4800", "9600", "14400", "19200", "28800"}) {
        trap([&] { cmbSERIALSPEED->addItem(speed); });
    }
    trap([&] { cmbSERIALSPEED->setCurrentIndex(6); });

    trap([&] { cmbSERIALPARITY->clear(); });
    for (const char* parity : {"None", "Even", "Odd", "Mark", "Space"}) {
        trap([&] { cmbSERIALPARITY->addItem(parity); });
    }
    trap([&] { cmbSERIALPARITY->setCurrentIndex(0); });

    trap([&] { cmbSERIALDATA->clear(); });
    trap([&] { cmbSERIALDATA->addItem("7"); });
    trap([&] { cmbSERIALDATA->addItem("8"); });
    trap([&] { cmbSERIALDATA->setCurrentIndex(1); });
}

void frmMAIN::chkPAT_Click()
{
    Trap trap(*this, "chkPAT_Click");
    trap([&] { bUsePattern = false; });
    if (trap.test([&] { return chkPAT->checkState() == Qt::Checked; })) {
        trap([&] { bUsePattern = true; });
    }
}

void frmMAIN::chkRESEND_Click()
{
    Trap trap(*this, "chkRESEND_Click");
    trap([&] { bResend = false; });
    if (trap.test([&] { return chkRESEND->checkState() == Qt::Checked; })) {
        trap([&] { bResend = true; });
    }
}

void frmMAIN::chkSHOW_Click()
{
    Trap trap(*this, "chkSHOW_Click");
    trap([&] { bShowHistory = false; });
    if (trap.test([&] { return chkSHOW->checkState() == Qt::Checked; })) {
        trap([&] { bShowHistory = true; });
    }
}

void frmMAIN::cmdPATTER_Click()
{
    Trap trap(*this, "cmdPATTER_Click");
    if (trap.test([&] { return cmdPATTER->text() == "6"; })) {
        trap([&] { setOuterHeightTwips(kExpandedTwips); });
        trap([&] { cmdPATTER->setText("5"); });
    } else {
        trap([&] { setOuterHeightTwips(kCollapsedTwips); });
        trap([&] { cmdPATTER->setText("6"); });
    }
}

bool frmMAIN::HistoryAdd(const std::string& strText)
{
    Trap trap(*this, "HistoryAdd");
    bool result = false;
    trap([&] { result = true; });
    trap([&] { List1->insertItem(0, fromBytes(strText)); });
    if (trap.test([&] { return List1->count() > 1000; })) {
        trap([&] { delete List1->takeItem(1000); });
    }
    return result;
}

} // namespace tarvosk
