<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Application</name>
    <message>
        <source>不明なエラーが発生しました。</source>
        <translation>An unknown error occurred.</translation>
    </message>
</context>
<context>
    <name>BankCopyWindow</name>
    <message>
        <source>Pixoria for Windows   フリーソフト</source>
        <translation>Pixoria for Windows   Freeware</translation>
    </message>
    <message>
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message>
        <source>BANK0</source>
        <translation>BANK0</translation>
    </message>
    <message>
        <source>BANK1</source>
        <translation>BANK1</translation>
    </message>
    <message>
        <source>BANK2</source>
        <translation>BANK2</translation>
    </message>
    <message>
        <source>BANK3</source>
        <translation>BANK3</translation>
    </message>
    <message>
        <source>BANK4</source>
        <translation>BANK4</translation>
    </message>
    <message>
        <source>BANK5</source>
        <translation>BANK5</translation>
    </message>
    <message>
        <source>BANK6</source>
        <translation>BANK6</translation>
    </message>
    <message>
        <source>BANK7</source>
        <translation>BANK7</translation>
    </message>
    <message>
        <source>COPY</source>
        <translation>COPY</translation>
    </message>
    <message>
        <source>MAP</source>
        <translation>MAP</translation>
    </message>
    <message>
        <source>ANIME</source>
        <translation>ANIME</translation>
    </message>
    <message>
        <source>押さないで&#x3000;↑</source>
        <translation>Don&apos;t use ↑</translation>
    </message>
</context>
<context>
    <name>ExtendedPanels</name>
    <message>
        <source>90°は正方形の範囲のみ</source>
        <translation>90° turns: square only</translation>
    </message>
    <message>
        <source>左90°</source>
        <translation>L 90°</translation>
    </message>
    <message>
        <source>右90°</source>
        <translation>R 90°</translation>
    </message>
    <message>
        <source>置換</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>交換</source>
        <translation>Swap</translation>
    </message>
    <message>
        <source>今のバンクの色Aの点をすべて色Bにします</source>
        <translation>Every pixel of colour A in this bank becomes colour B</translation>
    </message>
    <message>
        <source>パレットの色AとBを入れ替え、全バンクの点もそれに合わせます</source>
        <translation>Colours A and B change places in the palette, and the pixels of every bank follow</translation>
    </message>
    <message>
        <source>パレットの帯を2回押して色AとBを選びます</source>
        <translation>Press the palette strip twice to pick colours A and B</translation>
    </message>
    <message>
        <source>このバンクのパレット行（[ と ] で変えます）</source>
        <translation>This bank&apos;s palette row ([ and ] change it)</translation>
    </message>
</context>
<context>
    <name>ExtendedTools</name>
    <message>
        <source>BANK%1 はファイルの範囲から取ったバンクで、%2 ビットのため色 %3 を持てません。
色の交換を取りやめました。</source>
        <translation>BANK%1 was taken from a file&apos;s range, whose %2-bit pixels cannot hold colour %3.
The colours were not swapped.</translation>
    </message>
</context>
<context>
    <name>IncomingFiles</name>
    <message>
        <source>PNGとして短すぎます。</source>
        <translation>too short for a PNG.</translation>
    </message>
    <message>
        <source>インデックスカラー（パレット）のPNGではありません。</source>
        <translation>not an indexed (palette) PNG.</translation>
    </message>
    <message>
        <source>PNGの大きさが 128x128 でも 512x256 でもありません（%1x%2）。</source>
        <translation>the PNG is neither 128x128 nor 512x256 (%1x%2).</translation>
    </message>
    <message>
        <source>空いているバンクがありません。</source>
        <translation>no bank left.</translation>
    </message>
    <message>
        <source>PNGとして読めません（%1）。</source>
        <translation>not a readable PNG (%1).</translation>
    </message>
    <message>
        <source>ファイルがありません。</source>
        <translation>no such file.</translation>
    </message>
    <message>
        <source>通常のファイルではありません。</source>
        <translation>not a regular file.</translation>
    </message>
    <message>
        <source>読み込めません。</source>
        <translation>cannot be read.</translation>
    </message>
    <message>
        <source>PNGとして大きすぎます。</source>
        <translation>too large for a PNG.</translation>
    </message>
    <message>
        <source>ビットマップ（BMP）はバンクとしてもパレットとしても読めません。</source>
        <translation>a bitmap (BMP) is neither a bank nor a palette.</translation>
    </message>
    <message>
        <source>短すぎます（%1 バイト）。</source>
        <translation>too short (%1 bytes).</translation>
    </message>
    <message>
        <source>タイルバンク（16384 バイト）でもパレット（512 バイト）でもありません（%1 バイト）。</source>
        <translation>neither a tile bank (16384 bytes) nor a palette (512 bytes) (%1 bytes).</translation>
    </message>
    <message>
        <source>テキストファイルです。</source>
        <translation>It is a text file.</translation>
    </message>
    <message>
        <source>画像ファイル（%1）です。</source>
        <translation>It is a picture (%1).</translation>
    </message>
    <message>
        <source>%1 のファイルです。</source>
        <translation>It is a %1 file.</translation>
    </message>
    <message>
        <source>途中で切れているか壊れています（%1 バイト）。</source>
        <translation>It is cut short or damaged (%1 bytes).</translation>
    </message>
    <message>
        <source>パレットが保存されていません。置き換えますか？</source>
        <translation>The palette has not been saved. Replace it?</translation>
    </message>
    <message>
        <source>%1 が保存されていません。置き換えますか？</source>
        <translation>%1 has not been saved. Replace it?</translation>
    </message>
    <message>
        <source>%1 とパレットが保存されていません。置き換えますか？</source>
        <translation>%1 and the palette have not been saved. Replace them?</translation>
    </message>
    <message>
        <source>ＰＮＧファイルの読込に失敗しました。</source>
        <translation>Failed to read the PNG file.</translation>
    </message>
    <message>
        <source>復元用のファイルの読込に失敗しました。</source>
        <translation>Failed to read the recovery file.</translation>
    </message>
    <message>
        <source>ファイルの読込に失敗しました。</source>
        <translation>Failed to read the file.</translation>
    </message>
    <message>
        <source>%1 色を、15 ビットで表せる最も近い色にしました。</source>
        <translation>%1 colours were taken as the nearest 15-bit colours.</translation>
    </message>
</context>
<context>
    <name>LoadWindow</name>
    <message>
        <source>Pixoria for Windows   フリーソフト</source>
        <translation>Pixoria for Windows   Freeware</translation>
    </message>
    <message>
        <source>LOAD</source>
        <translation>LOAD</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ＧＣＢファイルの読込に失敗しました。</source>
        <translation>Could not read the GCB file.</translation>
    </message>
    <message>
        <source>ＣＢＢファイルの読込に失敗しました。</source>
        <translation>Could not read the CBB file.</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>FileType</translation>
    </message>
    <message>
        <source>CBB+GCB</source>
        <translation>CBB+GCB</translation>
    </message>
    <message>
        <source>CBB</source>
        <translation>CBB</translation>
    </message>
    <message>
        <source>GCB</source>
        <translation>GCB</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>BankSelect</source>
        <translation>BankSelect</translation>
    </message>
    <message>
        <source>BANK0</source>
        <translation>BANK0</translation>
    </message>
    <message>
        <source>BANK1</source>
        <translation>BANK1</translation>
    </message>
    <message>
        <source>BANK2</source>
        <translation>BANK2</translation>
    </message>
    <message>
        <source>BANK3</source>
        <translation>BANK3</translation>
    </message>
    <message>
        <source>BANK4</source>
        <translation>BANK4</translation>
    </message>
    <message>
        <source>BANK5</source>
        <translation>BANK5</translation>
    </message>
    <message>
        <source>BANK6</source>
        <translation>BANK6</translation>
    </message>
    <message>
        <source>BANK7</source>
        <translation>BANK7</translation>
    </message>
    <message>
        <source>ＬＯＡＤ!!!</source>
        <translation>LOAD!!!</translation>
    </message>
    <message>
        <source>ただいま開発中の機能で対応できません。</source>
        <translation>This feature is still being developed and is not available.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Pixoria for Windows   フリーソフト</source>
        <translation>Pixoria for Windows   Freeware</translation>
    </message>
    <message>
        <source>BANK0</source>
        <translation>BANK0</translation>
    </message>
    <message>
        <source>BANK1</source>
        <translation>BANK1</translation>
    </message>
    <message>
        <source>BANK2</source>
        <translation>BANK2</translation>
    </message>
    <message>
        <source>BANK3</source>
        <translation>BANK3</translation>
    </message>
    <message>
        <source>BANK4</source>
        <translation>BANK4</translation>
    </message>
    <message>
        <source>BANK5</source>
        <translation>BANK5</translation>
    </message>
    <message>
        <source>BANK6</source>
        <translation>BANK6</translation>
    </message>
    <message>
        <source>BANK7</source>
        <translation>BANK7</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>00</source>
        <translation>00</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>--</source>
        <translation>--</translation>
    </message>
    <message>
        <source>LINE On/Off</source>
        <translation>LINE On/Off</translation>
    </message>
    <message>
        <source>×１</source>
        <translation>×1</translation>
    </message>
    <message>
        <source>×２</source>
        <translation>×2</translation>
    </message>
    <message>
        <source>×４</source>
        <translation>×4</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>D</source>
        <translation>D</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>EDIT</source>
        <translation>EDIT</translation>
    </message>
    <message>
        <source>COPY</source>
        <translation>COPY</translation>
    </message>
    <message>
        <source>MAP</source>
        <translation>MAP</translation>
    </message>
    <message>
        <source>ANIME</source>
        <translation>ANIME</translation>
    </message>
    <message>
        <source>PALETTE</source>
        <translation>PALETTE</translation>
    </message>
    <message>
        <source>LOAD</source>
        <translation>LOAD</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SAVE</translation>
    </message>
    <message>
        <source>UNDO</source>
        <translation>UNDO</translation>
    </message>
    <message>
        <source>PRINT</source>
        <translation>PRINT</translation>
    </message>
    <message>
        <source>DOT</source>
        <translation>DOT</translation>
    </message>
    <message>
        <source>LINE</source>
        <translation>LINE</translation>
    </message>
    <message>
        <source>BOX</source>
        <translation>BOX</translation>
    </message>
    <message>
        <source>CIRCLE</source>
        <translation>CIRCLE</translation>
    </message>
    <message>
        <source>ELASTIC</source>
        <translation>ELASTIC</translation>
    </message>
    <message>
        <source>ROTATE</source>
        <translation>ROTATE</translation>
    </message>
    <message>
        <source>FLIP</source>
        <translation>FLIP</translation>
    </message>
    <message>
        <source>SHIFT</source>
        <translation>SHIFT</translation>
    </message>
    <message>
        <source>PAINT</source>
        <translation>PAINT</translation>
    </message>
    <message>
        <source>SET</source>
        <translation>SET</translation>
    </message>
    <message>
        <source>BACK</source>
        <translation>BACK</translation>
    </message>
    <message>
        <source>REPT</source>
        <translation>REPT</translation>
    </message>
    <message>
        <source>サポート</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>←</source>
        <translation>←</translation>
    </message>
    <message>
        <source>→</source>
        <translation>→</translation>
    </message>
    <message>
        <source>↑</source>
        <translation>↑</translation>
    </message>
    <message>
        <source>↓</source>
        <translation>↓</translation>
    </message>
    <message>
        <source>END</source>
        <translation>END</translation>
    </message>
    <message>
        <source>← →</source>
        <translation>← →</translation>
    </message>
    <message>
        <source>↑&#x3000;↓</source>
        <translation>↑ ↓</translation>
    </message>
    <message>
        <source>DirectXの初期化に失敗しました。
DirectXのバージョンが古いかも知れません。</source>
        <translation>DirectX could not be initialised.
The DirectX version may be too old.</translation>
    </message>
    <message>
        <source>Pixoriaはグローバルメモリーの取得に失敗しました。
他のアプリケーションを終了するなどして使用できるメモリーを増やして下さい。
Pixoriaは起動を取止めます。</source>
        <translation>Pixoria could not obtain global memory.
Please free memory, for example by closing other applications.
Pixoria will not start.</translation>
    </message>
    <message>
        <source>パレットが保存されていません。終了しますか？</source>
        <translation>Unsaved changes in the palette. Quit anyway?</translation>
    </message>
    <message>
        <source>%1 が保存されていません。終了しますか？</source>
        <translation>Unsaved changes in %1. Quit anyway?</translation>
    </message>
    <message>
        <source>%1 とパレットが保存されていません。終了しますか？</source>
        <translation>Unsaved changes in %1 and the palette. Quit anyway?</translation>
    </message>
    <message>
        <source>ブラウザを起動できませんでした。
次のアドレスをブラウザで開いて下さい。

%1</source>
        <translation>No web browser could be started.
Open this address in a browser:

%1</translation>
    </message>
    <message>
        <source>Panel3</source>
        <translation>Panel3</translation>
    </message>
</context>
<context>
    <name>MapWindow</name>
    <message>
        <source>格子</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>拡大</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>バンク</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>幅</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高さ</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>形式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>先頭バンク</source>
        <translation>First bank</translation>
    </message>
    <message>
        <source>ブラシ</source>
        <translation>Brush</translation>
    </message>
    <message>
        <source>置けません: %1</source>
        <translation>Not placed: %1</translation>
    </message>
    <message>
        <source>先頭バンクより前のバンクのタイルは置けません</source>
        <translation>Banks before the first bank give no tiles</translation>
    </message>
    <message>
        <source>この形式のパレット行は 0 から %1 までです</source>
        <translation>This format has palette rows 0 to %1</translation>
    </message>
    <message>
        <source>この大きさにはできません: %1</source>
        <translation>Size refused: %1</translation>
    </message>
</context>
<context>
    <name>OpenTilesWindow</name>
    <message>
        <source>タイルを開く</source>
        <translation>Open tiles</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>形式</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>タイル数</source>
        <translation>Tiles</translation>
    </message>
    <message>
        <source>16 枚ずつの行</source>
        <translation>Rows of 16 tiles</translation>
    </message>
    <message>
        <source>8x16 スプライト</source>
        <translation>8x16 sprites</translation>
    </message>
    <message>
        <source>16x16 スプライト</source>
        <translation>16x16 sprites</translation>
    </message>
    <message>
        <source>並び</source>
        <translation>Arrangement</translation>
    </message>
    <message>
        <source>バンク</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>グレー</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>いまのパレット</source>
        <translation>Current palette</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>Show in</translation>
    </message>
    <message>
        <source>←→ 1 バイト&#x3000;↑↓ 1 タイル&#x3000;PageUp/PageDown 16 タイル&#x3000;Ctrl+PageUp/PageDown 256 タイル</source>
        <translation>Left/Right 1 byte, Up/Down 1 tile, PageUp/PageDown 16 tiles, Ctrl+PageUp/PageDown 256 tiles</translation>
    </message>
    <message>
        <source>パレットに読み込む</source>
        <translation>Take into the palette</translation>
    </message>
    <message>
        <source>最初の番号</source>
        <translation>First entry</translation>
    </message>
    <message>
        <source>色数</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>バンクに読み込む</source>
        <translation>Take into the bank</translation>
    </message>
    <message>
        <source>書き戻す (Ctrl+Shift+S)</source>
        <translation>Write back (Ctrl+Shift+S)</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ファイルを選んでください。</source>
        <translation>Choose a file.</translation>
    </message>
    <message>
        <source>%1 バイトのファイルから %2 タイル</source>
        <translation>%2 tiles of a file of %1 bytes</translation>
    </message>
    <message>
        <source>このバンクは %1</source>
        <translation>This bank is %1</translation>
    </message>
    <message>
        <source>位置は 10 進数か 0x で始まる 16 進数で入力してください。</source>
        <translation>Type the offset in decimal, or in hexadecimal after 0x.</translation>
    </message>
    <message>
        <source>sprite:WxH（W と H はタイル数 1-8）、列の順なら sprite:WxH:columns と入力もできます</source>
        <translation>You can also type sprite:WxH (W and H in tiles, 1-8), or sprite:WxH:columns for column order</translation>
    </message>
    <message>
        <source>ファイルの色</source>
        <translation>File&apos;s colours</translation>
    </message>
    <message>
        <source>行 </source>
        <translation>Row </translation>
    </message>
    <message>
        <source>2 ビットと 4 ビットのタイルが使うファイルの色の行（4 色か 16 色ずつ）</source>
        <translation>The row of the file&apos;s colours that 2-bit and 4-bit tiles use (4 or 16 colours each)</translation>
    </message>
    <message>
        <source>ウィンドウに合わせる</source>
        <translation>Fit the window</translation>
    </message>
    <message>
        <source>グリッド</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>拡大</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>ファイル全体（1 マスに 1 タイルずつ抜き出し）。クリックかドラッグでその位置へ</source>
        <translation>The whole file (one sampled tile a cell). Click or drag to go there</translation>
    </message>
    <message>
        <source>いまの位置のまわりのタイル。クリックかドラッグでその位置へ</source>
        <translation>The tiles around the current place. Click or drag to go there</translation>
    </message>
    <message>
        <source>←→ 1 バイト&#x3000;↑↓ 1 色&#x3000;PageUp/PageDown 16 色</source>
        <translation>←→ 1 byte   ↑↓ 1 colour   PageUp/PageDown 16 colours</translation>
    </message>
    <message>
        <source>しおりを追加 (Ctrl+B)</source>
        <translation>Add bookmark (Ctrl+B)</translation>
    </message>
    <message>
        <source>しおり</source>
        <translation>Bookmarks</translation>
    </message>
    <message>
        <source>ゲームのイメージ</source>
        <translation>Game images</translation>
    </message>
    <message>
        <source>バイナリ</source>
        <translation>Binary files</translation>
    </message>
    <message>
        <source>すべてのファイル</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>タイル 0x%1&#x3000;位置 0x%2</source>
        <translation>Tile 0x%1   offset 0x%2</translation>
    </message>
    <message>
        <source>色の並び</source>
        <translation>Colour words</translation>
    </message>
</context>
<context>
    <name>Printing</name>
    <message>
        <source>印刷方向は縦にしますか？
(はい)    縦に印刷
(いいえ)  横に印刷
(ｷｬﾝｾﾙ) 印刷しない</source>
        <translation>Print in portrait orientation?
(Yes)     portrait
(No)      landscape
(Cancel)  do not print</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>印刷を開始できませんでした。</source>
        <translation>Printing could not be started.</translation>
    </message>
    <message>
        <source>画面イメージを印刷しました。</source>
        <translation>The window image has been printed.</translation>
    </message>
    <message>
        <source>印刷できませんでした。</source>
        <translation>Printing failed.</translation>
    </message>
    <message>
        <source>出力先のフォルダ %1 がありません。</source>
        <translation>The output folder %1 does not exist.</translation>
    </message>
    <message>
        <source>出力先 %1 に書き込めません。</source>
        <translation>Cannot write to %1.</translation>
    </message>
    <message>
        <source>プリンターが設定されていません。</source>
        <translation>No printer is set up.</translation>
    </message>
    <message>
        <source>プリンター「%1」が見つかりません。</source>
        <translation>The printer &quot;%1&quot; cannot be found.</translation>
    </message>
    <message>
        <source>プリンター「%1」は停止しています。</source>
        <translation>The printer &quot;%1&quot; is stopped.</translation>
    </message>
    <message>
        <source>印刷の待ち行列が受け付けませんでした（%1）。</source>
        <translation>The print queue did not accept the job (%1).</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RecoverySession</name>
    <message>
        <source>復元用のファイル %1 を読み込めません。
別の名前で残します。</source>
        <translation>The recovery file %1 cannot be read.
It is kept under another name.</translation>
    </message>
    <message>
        <source>前回正常に終了しなかったときの作業が残っています（%1）。
復元しますか？</source>
        <translation>Work from a session that did not end normally was found (%1).
Restore it?</translation>
    </message>
    <message>
        <source>復元しなかった作業は次のファイルに残してあります。開くかドロップすると、いつでも復元できます。
%1</source>
        <translation>The work not restored is kept in this file. Open it or drop it on the window to restore it at any time.
%1</translation>
    </message>
    <message>
        <source>フォルダを作れません</source>
        <translation>the folder cannot be made</translation>
    </message>
    <message>
        <source>作業の復元用のファイルを %1 に書き込めません（%2）。
書き込めるまで繰り返し試みます。</source>
        <translation>The recovery file of the work cannot be written in %1 (%2).
Pixoria keeps trying until it can.</translation>
    </message>
</context>
<context>
    <name>SaveWindow</name>
    <message>
        <source>Pixoria for Windows   フリーソフト</source>
        <translation>Pixoria for Windows   Freeware</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SAVE</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>FileType</translation>
    </message>
    <message>
        <source>CBB+GCB</source>
        <translation>CBB+GCB</translation>
    </message>
    <message>
        <source>CBB</source>
        <translation>CBB</translation>
    </message>
    <message>
        <source>GCB</source>
        <translation>GCB</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>BankSelect</source>
        <translation>BankSelect</translation>
    </message>
    <message>
        <source>BANK0</source>
        <translation>BANK0</translation>
    </message>
    <message>
        <source>BANK1</source>
        <translation>BANK1</translation>
    </message>
    <message>
        <source>BANK2</source>
        <translation>BANK2</translation>
    </message>
    <message>
        <source>BANK3</source>
        <translation>BANK3</translation>
    </message>
    <message>
        <source>BANK4</source>
        <translation>BANK4</translation>
    </message>
    <message>
        <source>BANK5</source>
        <translation>BANK5</translation>
    </message>
    <message>
        <source>BANK6</source>
        <translation>BANK6</translation>
    </message>
    <message>
        <source>BANK7</source>
        <translation>BANK7</translation>
    </message>
    <message>
        <source>すべてのファイル (*.bmp;*.ico;*.emf;*.wmf)</source>
        <translation>All files (*.bmp;*.ico;*.emf;*.wmf)</translation>
    </message>
    <message>
        <source>ビットマップ (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>アイコン (*.ico)</source>
        <translation>Icons (*.ico)</translation>
    </message>
    <message>
        <source>エンハンス メタファイル (*.emf)</source>
        <translation>Enhanced metafiles (*.emf)</translation>
    </message>
    <message>
        <source>メタファイル (*.wmf)</source>
        <translation>Metafiles (*.wmf)</translation>
    </message>
    <message>
        <source>次のファイルは既に存在します。
%1
置き換えますか？</source>
        <translation>This file already exists:
%1
Replace it?</translation>
    </message>
    <message>
        <source>ＣＢＢのセーブに失敗しました。</source>
        <translation>Could not save the CBB file.</translation>
    </message>
    <message>
        <source>ＧＣＢのセーブに失敗しました。</source>
        <translation>Could not save the GCB file.</translation>
    </message>
    <message>
        <source>現時点ではＢＭＰのＬＯＡＤに対応していない為
再編集を要する場合にはＣＢＢ＋ＧＣＢ形式でも
ＳＡＶＥを行って下さい。</source>
        <translation>BMP files cannot be loaded yet, so if you
want to edit the picture again, please
also SAVE it in CBB+GCB format.</translation>
    </message>
    <message>
        <source>ビットマップを作成できません。</source>
        <translation>The bitmap cannot be created.</translation>
    </message>
    <message>
        <source>書き込みに失敗しました。</source>
        <translation>Writing failed.</translation>
    </message>
    <message>
        <source>ＢＭＰ形式でのセーブを完了しました。</source>
        <translation>Saved in BMP format.</translation>
    </message>
    <message>
        <source>ファイル %1 を保存できません。
%2</source>
        <translation>Cannot save the file %1.
%2</translation>
    </message>
    <message>
        <source>%1 は、フォルダに一時ファイルを作れないため、直接書き込みました。</source>
        <translation>%1 was written in place: its folder cannot take a temporary file.</translation>
    </message>
</context>
<context>
    <name>StartFiles</name>
    <message>
        <source>見本のファイルが見つからないため、見本なしで始めます。
%1</source>
        <translation>The sample files were not found; starting without them.
%1</translation>
    </message>
</context>
<context>
    <name>TileRanges</name>
    <message>
        <source>通常のファイルではありません。</source>
        <translation>not a regular file.</translation>
    </message>
    <message>
        <source>フォルダです。</source>
        <translation>a folder.</translation>
    </message>
    <message>
        <source>ファイルが範囲の途中で終わっています。</source>
        <translation>the file ends within the range.</translation>
    </message>
    <message>
        <source>タイル %1、x %2、y %3：値 %4</source>
        <translation>tile %1, x %2, y %3: value %4</translation>
    </message>
    <message>
        <source>BANK%1 の %2 個の点は、%3 の %4 ビット（値 0〜%5）に収まりません。
%6</source>
        <translation>%2 pixels of BANK%1 do not fit the %4 bits of %3 (values 0-%5).
%6</translation>
    </message>
    <message>
        <source>下位ビットを残して書き込む</source>
        <translation>Write their low bits</translation>
    </message>
    <message>
        <source>戻って直す</source>
        <translation>Go back and fix them</translation>
    </message>
    <message>
        <source>読み込み直す</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>作業を残す（書き込まない）</source>
        <translation>Keep my work (write nothing)</translation>
    </message>
    <message>
        <source>この位置から後には、タイルが 1 枚分もありません。</source>
        <translation>not one whole tile from this offset on.</translation>
    </message>
    <message>
        <source>この位置から後には、色が 1 つ分もありません。</source>
        <translation>not one colour word from this offset on.</translation>
    </message>
    <message>
        <source>ファイルの範囲から読み込んだバンクや色がありません。</source>
        <translation>No bank or colours were taken from a range of a file.</translation>
    </message>
    <message>
        <source>書き戻す変更はありません。</source>
        <translation>There are no changes to write back.</translation>
    </message>
    <message>
        <source>%1：%2、%3、%4 から %5 タイル</source>
        <translation>%1: %2, %3, %5 tiles from %4</translation>
    </message>
    <message>
        <source>ほかのプログラムが %1 秒のあいだずっとファイルをロックしていました。何も書き込んでいません。しばらくしてからもう一度お試しください。</source>
        <translation>The file stayed locked by other programs for the whole %1 s wait. Nothing was written. Try again in a moment.</translation>
    </message>
    <message>
        <source>ロックしていたのは %1 です。</source>
        <translation>It was held by %1.</translation>
    </message>
    <message>
        <source>ファイルが変更され、範囲の途中で終わっています。何も書き込んでいません。</source>
        <translation>The file changed: it now ends inside the range. Nothing was written.</translation>
    </message>
    <message>
        <source>書き込みの記録（ジャーナル）%1 を作れませんでした：%2
何も書き込んでいません。</source>
        <translation>Could not make the journal %1: %2
Nothing was written.</translation>
    </message>
    <message>
        <source>%1
元のバイトはまだ戻せていません。記録 %2 に残してあり、次にこのファイルを読むか書くときに戻します。</source>
        <translation>%1
The old bytes could not be put back yet. The journal %2 holds them, and they go back the next time this file is read or written.</translation>
    </message>
    <message>
        <source>%1
元のバイトに戻してあります。何も書き込んでいません。</source>
        <translation>%1
The old bytes are back. Nothing was written.</translation>
    </message>
    <message>
        <source>%1：中断された書き込みは済んでいました。新しいバイトを残し、記録 %2 を消しました。</source>
        <translation>%1: an interrupted write had written all its bytes. Kept them and removed its journal %2.</translation>
    </message>
    <message>
        <source>%1：途中で中断された書き込みを記録 %2 から取り消し、元のバイトに戻しました。</source>
        <translation>%1: a write interrupted part way was taken back from its journal %2. The old bytes are in place.</translation>
    </message>
    <message>
        <source>%1：書き込む前に中断された記録 %2 を消しました。ファイルは元のままです。</source>
        <translation>%1: removed the journal %2 of a write interrupted before it began. The file is as it was.</translation>
    </message>
    <message>
        <source>%1：書きかけの記録 %2 を消しました。ファイルは元のままです。</source>
        <translation>%1: removed the unfinished journal %2. The file is as it was.</translation>
    </message>
    <message>
        <source>%1：中断された書き込みの記録 %2 があります。このファイルに書き込めないため、記録にある元のバイトで読みました。</source>
        <translation>%1: the journal %2 of an interrupted write is there. Since this file cannot be written here, it was read with the old bytes from the journal.</translation>
    </message>
    <message>
        <source>%1：記録 %2 は使いませんでした（%3）。そのまま残してあります。</source>
        <translation>%1: did not apply %2 (%3). Left as it is.</translation>
    </message>
    <message>
        <source>%1：中断された書き込みの記録 %2 を片付けられませんでした：%3</source>
        <translation>%1: could not settle the journal %2 of an interrupted write: %3</translation>
    </message>
    <message>
        <source>ほかのプログラムがファイルに書き込み中です。終わるのを待っています…</source>
        <translation>Another program is writing the file. Waiting for it to finish…</translation>
    </message>
    <message>
        <source>待つのをやめる</source>
        <translation>Stop waiting</translation>
    </message>
    <message>
        <source>%1 の %2 を書き戻せませんでした。
%3</source>
        <translation>Could not write %2 back into %1.
%3</translation>
    </message>
    <message>
        <source>上書きする…</source>
        <translation>Overwrite…</translation>
    </message>
    <message>
        <source>ほかのプログラムが変えた %1 バイトが失われます。上書きしますか？</source>
        <translation>%1 bytes that the other program changed will be lost. Overwrite?</translation>
    </message>
    <message>
        <source>色 %1〜%2</source>
        <translation>colours %1-%2</translation>
    </message>
    <message>
        <source>%1 の %2 で描いたところのうち、%3 か所（%4）は、読み込んでからほかのプログラムがディスク上で変えています。
読み込み直す：そこの描画を捨ててファイルの内容に戻し、残りを書き込みます。
作業を残す：%2 は何も書き込みません。
上書きする：ほかのプログラムの変更を消して書き込みます。</source>
        <translation>In %2 of %1, %3 of the places drawn (%4) were changed on disk by another program since they were read.
Reload: drop the drawing there for the file&apos;s content, and write the rest.
Keep the work: write nothing of %2.
Overwrite: write over the other program&apos;s change.</translation>
    </message>
    <message>
        <source>タイル %1</source>
        <translation>tile %1</translation>
    </message>
    <message>
        <source>色 %1</source>
        <translation>colour %1</translation>
    </message>
    <message>
        <source>%1 は、読み込んでからほかのところが変更されていました。その変更はそのまま残しました。</source>
        <translation>%1 changed elsewhere since it was read. Those changes were kept.</translation>
    </message>
    <message>
        <source>%1 の %2 から、%3 の %4 か所を書き込みました。</source>
        <translation>Wrote %4 places of %3 into %1 at %2.</translation>
    </message>
    <message>
        <source>%1 はファイルの範囲から読み込んだものではありません。SAVE で保存してください。</source>
        <translation>%1 came from no file&apos;s range. Keep it with SAVE.</translation>
    </message>
</context>
</TS>
