#include "ui/exercises/exerciseform.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

#include "ui/exercises/announce.h"
#include "ui/exercises/captionpanel.h"
#include "ui/exercises/cardshape.h"
#include "ui/exercises/cgauge.h"
#include "core/chance/chance.h"
#include "core/exercise/run.h"
#include "ui/common/chancetext.h"
#include "ui/common/exercisetable.h"
#include "ui/common/hidpi.h"
#include "ui/files/play.h"
#include "ui/exercises/optionkeys.h"
#include "ui/common/look.h"
#include "ui/common/messagebox.h"
#include "ui/common/messages.h"
#include "ui/exercises/picturebutton.h"

namespace {
const char* const OptionProperty = "option";

const char* const ResourceProperty = "resource";   // of a hidden picture

// A modal box over `window`, named `name` for the tests. The frame may be
// closed (and the window with it) while the box is up, so neither is assumed
// to survive exec(); false when the window has gone.
bool ShowBox(QWidget* window, QMessageBox::Icon icon, const QString& text, const char* name)
{
    QPointer<QWidget> self(window);
    AskMessageBox(icon, text, QMessageBox::Ok, window, name);
    return self;
}
}

TExerciseForm::TExerciseForm(velarin::TExerciseKind kind, const TWindowLayout& layout, QWidget* parent)
    : TChildForm(KindName(kind), QSize(792, 554), parent), FKind(kind), FPlay(Play()),
      FRun(FPlay.StartExercise(kind)), FTestPlaces(layout.Test)
{
    QPalette pal = palette();
    look::SetTextColours(pal, style());
    setPalette(pal);

    Build(layout.Elements);
    Label3 = Element<QLabel>("Label3");
    Label6 = Element<QLabel>("Label6");
    Label4 = Element<QLabel>("Label4");
    CGauge1 = Element<TCGauge>("CGauge1");
    // Picture buttons take no focus from a click; the keys reach them.
    QList<QAbstractButton*> pictureButtons;
    for (QAbstractButton* b : FOptionButtons)
        if (qobject_cast<TPictureButton*>(b))
            pictureButtons.append(b);
    if (!pictureButtons.isEmpty())
        new TOptionKeys(this, pictureButtons);
    // Like the score fields, it starts empty whatever the counters hold.
    CGauge1->setToolTip(GaugeTip({}));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // A coarse timer may end a 500 ms reveal up to 25 ms early or late.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(velarin::KindInfo(kind).RevealMs);
    connect(Timer1, &QTimer::timeout, this, &TExerciseForm::Timer1Timer);

    // F2 speaks the score in full at any time.
    auto* scoreKey = new QShortcut(QKeySequence(Qt::Key_F2), this, this, &TExerciseForm::SpeakScore,
                                   Qt::WidgetWithChildrenShortcut);
    scoreKey->setObjectName(QStringLiteral("ScoreKey"));

    N1 = SetMenuItem(tr("Завершение упражнения"));
    connect(N1, &QAction::triggered, this, &TExerciseForm::N1Click);
    FSinceLast.start();   // until it is shown
}

TExerciseForm::~TExerciseForm() = default;

const velarin::TRun* TExerciseForm::Test() const { return FRun->Plan() ? FRun.get() : nullptr; }

void TExerciseForm::showEvent(QShowEvent* event)
{
    if (!FShown) {
        FShown = true;
        FSinceLast.start();
    }
    TChildForm::showEvent(event);
}

void TExerciseForm::changeEvent(QEvent* event)
{
    // The desktop's palette changed (say, to a dark one), or the window moved
    // under another parent: the texts take their colours anew for the new
    // face. Setting the palette sends one more change, which finds nothing to do.
    if (event->type() == QEvent::PaletteChange) {
        QPalette pal = palette();
        if (look::SetTextColours(pal, style()))
            setPalette(pal);
        if (FTestPanel)
            FTestPanel->Recolour();
    }
    TChildForm::changeEvent(event);
}

QString TExerciseForm::AnswerText(const velarin::TAnswerResult& r) const
{
    return (r.Hit ? tr("%1, верно. %2 из %3") : tr("%1, неверно. %2 из %3"))
        .arg(OptionName(r.Drawn), QString::number(r.Hits), QString::number(r.Cards));
}

QString TExerciseForm::ScoreText() const
{
    // The gauge's tooltip without its heading, read as sentences.
    QStringList lines = CGauge1->toolTip().split(QLatin1Char('\n'));
    lines.removeFirst();
    if (lines.size() > 1 && !lines.first().endsWith(QLatin1Char('.')))
        lines.first() += QLatin1Char('.');
    return lines.join(QLatin1Char(' '));
}

void TExerciseForm::SpeakScore()
{
    if (!FTestPanel)
        Announce(this, ScoreText());
    // Once a test is over its result is the score in full; until then the
    // score (or that it is kept back) and how far the test has come.
    else if (FRun->Complete())
        Announce(this, TestResult()->toPlainText());
    else
        Announce(this, ScoreText() + QLatin1Char(' ') + TestLabel()->text() + QLatin1Char('.'));
}

QString TExerciseForm::GaugeTip(const velarin::TChance& chance) const
{
    if (FTestPanel)
        return FTestPanel->GaugeTip(chance);
    return ChanceTip(tr("Текущее упражнение"), chance, tr("Ответов пока нет."), TChanceWords::FreePlay);
}

QString TExerciseForm::FaceDownName() { return tr("карта рубашкой вверх"); }

QString TExerciseForm::OptionName(int option) const
{
    for (const QAbstractButton* b : FOptionButtons)
        if (OptionOf(b) == option)
            return b->accessibleName().isEmpty() ? b->text() : b->accessibleName();
    return {};
}

QString TExerciseForm::FaceUpName(int card) const
{
    const QString option = OptionName(card);
    return option.isEmpty() ? QString() : tr("карта: %1").arg(option);
}

bool TExerciseForm::event(QEvent* event)
{
    // Sent when the window moves to a screen of another device pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal)
        ReloadPictures();
    return TChildForm::event(event);
}

void TExerciseForm::ReloadPictures()
{
    for (QLabel* l : findChildren<QLabel*>()) {
        const QString resource = l->property(ResourceProperty).toString();
        if (!resource.isEmpty() && l->pixmap().devicePixelRatio() != l->devicePixelRatioF())
            l->setPixmap(PictureForRatio(resource, l->devicePixelRatioF()));
    }
}

void TExerciseForm::MissingElement(const char* name, const char* type) const
{
    qFatal("%s: no element %s of type %s in the window's layout", metaObject()->className(), name, type);
}

QFont TExerciseForm::LabelFont() { return look::Sans(16, true, true); }

void TExerciseForm::Build(std::span<const TElement> layout)
{
    for (const TElement& e : layout) {
        QWidget* parent = e.Parent ? Element(e.Parent) : this;
        // The table's texts are marked for translation in this class's
        // context; resource paths and digits have no translation and pass unchanged.
        const QString text = e.Kind == TElementKind::Picture || e.Kind == TElementKind::PictureButton
                                 ? QString::fromUtf8(e.Text ? e.Text : "")
                                 : tr(e.Text ? e.Text : "");
        QWidget* w = nullptr;
        switch (e.Kind) {
        case TElementKind::Label:
        case TElementKind::Value:
            w = new QLabel(e.Kind == TElementKind::Label ? text : QString(), parent);
            break;
        case TElementKind::Gauge:
            w = new TCGauge(parent);
            break;
        case TElementKind::Panel: {
            auto* f = new QFrame(parent);
            f->setFrameStyle(QFrame::Panel | QFrame::Raised);
            f->setLineWidth(1);
            w = f;
            break;
        }
        case TElementKind::CaptionPanel: {
            auto* c = new TCaptionPanel(parent);
            c->SetCaption(text);
            w = c;
            break;
        }
        case TElementKind::Shape:
            w = new TCardShape(parent);
            break;
        case TElementKind::Picture: {
            auto* l = new QLabel(parent);
            l->setProperty(ResourceProperty, text);
            l->setPixmap(PictureForRatio(text, l->devicePixelRatioF()));
            l->hide();
            w = l;
            break;
        }
        case TElementKind::PictureButton:
            w = new TPictureButton(text, parent);
            break;
        case TElementKind::TextButton:
            w = new QPushButton(text, parent);
            break;
        }
        w->setObjectName(QString::fromLatin1(e.Name));
        w->setFont(e.Font ? e.Font() : LabelFont());
        if (e.Width > 0 && e.Height > 0) {
            w->setGeometry(e.Left, e.Top, e.Width, e.Height);
        } else { // sized by its content
            w->move(e.Left, e.Top);
            w->adjustSize();
        }
        if (e.Spoken)
            w->setAccessibleName(tr(e.Spoken));
        if (e.Option >= 0) {
            w->setProperty(OptionProperty, e.Option);
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                FOptionButtons.append(b);
        }
    }
}

int TExerciseForm::OptionOf(const QObject* button)
{
    const QVariant v = button ? button->property(OptionProperty) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void TExerciseForm::ShowValue(QLabel* label, int value)
{
    // The left edge stays; the width follows the text.
    label->setText(QString::number(value));
    label->adjustSize();
}

void TExerciseForm::Answer(int option)
{
    // A test's result stands in the options' place: no card follows its last.
    if (FRun->Complete() || FRun->Ended())
        return;
    const std::int64_t thinkMs = FSinceLast.restart();
    const velarin::TRunAnswer answer = FRun->AnswerCard(option, thinkMs);
    if (answer.NoCard) {
        // The card was never drawn: nothing counted.
        if (TTestPanel::OfferToEnd(this) && EndRun())
            Release();
        return;
    }
    const velarin::TAnswerResult& r = answer.Score;
    const bool feedback = !FTestPanel || FRun->Plan()->Feedback;
    QString words;
    if (feedback) {
        ShowFaceUp(r.Drawn);
        // Renaming sends the screen reader a name-change event: it announces the card.
        CardView()->setAccessibleName(FaceUpName(r.Drawn));
        ShowScore(r);
        // An earlier card still face up keeps its countdown; the new card goes
        // face down with it.
        if (!Timer1->isActive())
            Timer1->start();
        words = AnswerText(r);
    } else {
        // The card stays face down and the score kept back; only the count moves.
        ShowValue(Label3, r.Cards);
        words = tr("Ответ принят.");
    }
    // A test says more after the answer: the next card, or its result.
    const auto sayNext = [&words](const QString& more) {
        if (!words.endsWith(QLatin1Char('.')))
            words += QLatin1Char('.');
        words += QLatin1Char(' ') + more;
    };
    const bool last = FRun->Complete();
    if (FTestPanel) {
        FTestPanel->ShowCount();
        if (!last)
            sayNext(FTestPanel->NextCardWords());
    }
    if (!last) {
        Announce(this, words);
        TellJournal(answer.Journal, false);
        return;
    }
    TellJournal(answer.Journal, false);
    // The last card: the test ends by itself, its result in place of the options.
    if (!feedback)
        ShowScore(r);
    FTestPanel->ShowResult(FOptionButtons.first()->parentWidget());
    sayNext(TestResult()->toPlainText());
    Announce(this, words);
    EndRun();
}

void TExerciseForm::ShowScore(const velarin::TAnswerResult& r)
{
    ShowValue(Label3, r.Cards);
    ShowValue(Label4, r.Hits);
    ShowValue(Label6, r.Cards - r.Hits);
    if (r.Hits > 0)
        CGauge1->SetProgress(r.Percent);
    CGauge1->setToolTip(GaugeTip(velarin::ScoreChance({r.Hits, r.Cards, velarin::KindInfo(FKind).Options})));
}

void TExerciseForm::StartTest(const velarin::TTestPlan& plan)
{
    if (FTestPanel)
        return;   // a window plays one test
    FRun = FPlay.StartTest(plan);
    FTestPanel = new TTestPanel(this, FTestPlaces, *FRun);
    CGauge1->setToolTip(GaugeTip({}));
}

void TExerciseForm::TellJournal(const velarin::TJournalStatus& status, bool runEnded)
{
    if (FJournalTold || !status.NeedsTelling(runEnded))
        return;
    FJournalTold = true;
    if (status.Failure == velarin::TJournalFailure::SharedFolder) {
        if (FFolderTold)
            return;   // the end's save has said it
        FFolderTold = true;
    }
    if (runEnded) {
        // The window goes next; the frame may go with it while the box is up.
        ShowBox(this, QMessageBox::Warning, JournalMessage(status), "JournalErrorBox");
        return;
    }
    // The exercise goes on: the box waits beside it instead of stopping the click.
    ShowMessageBoxBeside(NewMessageBox(QMessageBox::Warning, JournalMessage(status), QMessageBox::Ok, this,
                                       "JournalErrorBox"));
}

void TExerciseForm::Timer1Timer()
{
    Timer1->stop();
    FRun->EndReveal();
    ShowFaceDown();
    CardView()->setAccessibleName(FaceDownName());
}

void TExerciseForm::N1Click()
{
    if (Releasing())
        return;
    if (FRun->Complete()) {
        // Saved when its last card was answered.
        Release();
        return;
    }
    if (FTestPanel && FRun->Cards() > 0 && !TTestPanel::ConfirmBreakOff(this))
        return;
    if (EndRun()) {
        SayWhenGone(SavedWords());
        Release();
    }
}

QString TExerciseForm::SavedWords() const
{
    const QString file = QFileInfo(QString::fromStdString(FSavedPath)).fileName();
    if (FTestPanel)
        return FTestPanel->BrokenOffWords(FSaved, file);
    // A run without a hit is not saved (the usual rule): nothing to confirm.
    return FSaved ? tr("Результаты сохранены в «%1».").arg(file) : QString();
}

void TExerciseForm::SayWhenGone(const QString& words)
{
    if (words.isEmpty())
        return;
    QWidget* frame = window();
    if (frame == this) {
        Announce(this, words);
        return;
    }
    // Said once the window has gone and the frame has the focus back: Orca
    // speaks the frame's name as it does, and would cut off words said before.
    connect(this, &QObject::destroyed, frame, [frame, words] { Announce(frame, words); });
}

bool TExerciseForm::EndRun()
{
    const velarin::TRunEnding end = FRun->EndExercise();
    FSaved = end.Saved;
    FSavedPath = end.ResultsPath;
    return TellEnd(end);
}

bool TExerciseForm::TellEnd(const velarin::TRunEnding& end)
{
    const std::string& path = end.ResultsPath;
    // A save that replaced the file is a save, its run counted and gone from
    // the counters, even when the system did not confirm it reached the disk;
    // that doubt is told in the box that tells of failures.
    const bool unconfirmed = end.Saved && !end.Save.UnsyncedFolder.empty();
    if (end.SharedFolder) {
        if (!FFolderTold) {
            FFolderTold = true;
            if (!ShowBox(this, QMessageBox::Warning, SharedFolderText(path.substr(0, path.rfind('/'))),
                         "FolderErrorBox"))
                return false;
        }
    } else if ((end.SaveAttempted && !end.Save.Ok) || unconfirmed) {
        if (!ShowBox(this, QMessageBox::Warning,
                     unconfirmed ? UnconfirmedSaveText(path, end.Save) : SaveFailedText(path, end.Save),
                     "SaveErrorBox"))
            return false;
    }
    // Told once: the save just made leaves a file that reads whole again.
    if (end.SaveAttempted && !end.Save.KeptAs.empty()
        && !ShowBox(this, QMessageBox::Information, KeptFileText(end.Save.KeptAs), "KeptFileBox"))
        return false;
    if (end.InJournal) {
        QPointer<TExerciseForm> self(this);
        TellJournal(end.Journal, true);
        if (!self)
            return false;
    }
    return true;
}
