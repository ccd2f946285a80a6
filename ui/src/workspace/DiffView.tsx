// The previous file and the current one side by side, line against line, in the viewer's dark style.
import { useMemo } from 'react';
import { diffLines, splitRows } from './lineDiff';

export function DiffView({ before, after }: { before: string; after: string }) {
  const rows = useMemo(() => splitRows(diffLines(before, after)), [before, after]);
  return (
    <div className="diff-view custom-scrollbar" data-testid="diff-view">
      <table>
        <tbody>
          {rows.map((row, index) => (
            <tr key={index}>
              <td className="diff-view__gutter">{row.left?.number ?? ''}</td>
              <td className={`diff-view__line${row.left?.removed ? ' diff-view__line--removed' : ''}`}>
                {row.left?.text ?? ''}
              </td>
              <td className="diff-view__gutter">{row.right?.number ?? ''}</td>
              <td className={`diff-view__line${row.right?.added ? ' diff-view__line--added' : ''}`}>
                {row.right?.text ?? ''}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
