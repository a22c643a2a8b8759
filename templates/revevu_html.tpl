{{%AUTOESCAPE context="HTML"}}<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="Shift_JIS">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{TITLE}}</title>
<style>
body { font-family: sans-serif; margin: 0; color: #222; background: #f6f7f9; }
header { background: #2f5d8a; color: #fff; padding: 0.6em 1.2em; }
header h1 { font-size: 1.2em; margin: 0; }
main { max-width: 60em; margin: 1.5em auto; padding: 0 1.2em; }
.panel { background: #fff; border: 1px solid #d5d9de; border-radius: 4px; padding: 1em 1.4em; }
.message { font-weight: bold; }
.error .message { color: #a12020; }
ul.menu { list-style: none; padding: 0; }
ul.menu li { margin: 0.6em 0; }
table.form th { text-align: left; padding: 0.4em 1em 0.4em 0; font-weight: normal; white-space: nowrap; }
table.form td { padding: 0.4em 0; }
.notice .message, .message.notice { color: #205a20; }
.warning { color: #a15c00; }
.hint { color: #666; font-size: 0.9em; }
p.buttons { margin-top: 1.2em; }
a.button { display: inline-block; padding: 0.3em 1.2em; border: 1px solid #2f5d8a; border-radius: 3px; color: #2f5d8a; text-decoration: none; }
</style>
</head>
<body>
<header><h1>{{TITLE}}</h1></header>
<main>
{{>CONTENTS}}
</main>
</body>
</html>
