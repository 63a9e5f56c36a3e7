// The key scripts of the browser tests (first_item.keys), read as expected_score_file reads them: the still
// clock, and each step's keys with the screen conditions that must hold before them.
export const at = (row, column, text) => ({ row, column, text });

export function parseKeyScript(text) {
  const script = { clock: "", steps: [] };
  let conditions = [];
  for (const line of text.split("\n")) {
    const [word] = line.split(" ", 1);
    const rest = line.slice(word.length + 1);
    if (word === "clock") script.clock = rest;
    if (word === "at") {
      const [, row, column, shown] = /^(\d+) (\d+) (.*)$/.exec(rest);
      conditions.push(at(Number(row), Number(column), shown));
    }
    if (word === "type" || word === "teacher" || word === "tap") {
      script.steps.push({ line, conditions, kind: word, keys: word === "type" ? rest.replaceAll("\\r", "\r") : null });
      conditions = [];
    }
  }
  return script;
}
