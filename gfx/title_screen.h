#ifndef VORBIX_GFX_TITLE_SCREEN_H
#define VORBIX_GFX_TITLE_SCREEN_H

// The animated title: six bump-mapped letters slide in from the right one
// after the other, spin while they slide, rock gently once at rest, get a
// highlight swept over them, and then the start prompt appears.

class CFont;
class IShader;

class CTitleScreen {
public:
    enum { LETTER_COUNT = 6, LETTER_DELAY_MS = 500 };

    // font: draws the start prompt (not owned); soundSource: the source the
    // slide sounds and pitch changes go to.
    CTitleScreen(CFont* font, int soundSource);
    ~CTitleScreen();
    CTitleScreen(const CTitleScreen&) = delete;
    CTitleScreen& operator=(const CTitleScreen&) = delete;

    // One frame of the title; the first call builds the textures and shader.
    void draw();
    // Stops the title: frees the shader (rebuilt at the next draw) and puts
    // the source's pitch back to normal.
    void reset();

    // True once the last letter has come to rest (the prompt is showing).
    bool isSettled() const { return m_iSettled[LETTER_COUNT - 1] != -1; }

    int m_iStart;
    IShader* m_pShader;
    IShader* m_pBumpShader;
    unsigned int m_iLetterTex[LETTER_COUNT];
    unsigned int m_iLetterBump[LETTER_COUNT];
    double m_dTargetX[LETTER_COUNT];
    double m_dX[LETTER_COUNT];
    double m_dAngle[LETTER_COUNT];
    int m_iSettled[LETTER_COUNT];
    bool m_bSlidePlayed[LETTER_COUNT];
    bool m_bReady;
    CFont* m_pFont;
    int m_iSoundSource;
    int m_iSlideSound;

private:
    void build();
    void updateLetters(int now);
    void drawLetters(int now);
    void drawPrompt();
};

#endif
